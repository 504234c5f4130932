// emoji_table <emoji-test.txt> <annotations/es.xml> <annotationsDerived/es.xml> <output>
//
// Builds the emoji dialog's table at build time from the system's Unicode data: every
// fully-qualified emoji without a skin tone, in the data's order, grouped into the dialog's
// eight categories (faces and people merged, components left out), each with its Spanish
// spoken name and keywords joined by " | ". One line per emoji: "<category>\t<emoji>\t<name>",
// categories numbered 1 to 8.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>
#include <cstdio>

namespace {

struct Names {
    QString tts;
    QString keywords;
};

// The annotations leave out the emoji presentation selector, so lookups go without it.
QString bare(QString s) { return s.remove(QChar(0xFE0F)); }

bool readAnnotations(const QString& path, QHash<QString, Names>& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"annotation") continue;
        const QString cp = bare(xml.attributes().value(QStringLiteral("cp")).toString());
        const bool tts = xml.attributes().value(QStringLiteral("type")) == u"tts";
        const QString text = xml.readElementText().trimmed();
        Names& n = out[cp];
        // The first file read wins for each field; the derived file only fills gaps.
        if (tts && n.tts.isEmpty()) n.tts = text;
        if (!tts && n.keywords.isEmpty()) n.keywords = text;
    }
    return !xml.hasError();
}

int categoryOf(QStringView group) {
    static const std::pair<const char16_t*, int> groups[] = {
        {u"Smileys & Emotion", 1}, {u"People & Body", 1}, {u"Animals & Nature", 2}, {u"Food & Drink", 3},
        {u"Activities", 4},        {u"Travel & Places", 5}, {u"Objects", 6},     {u"Symbols", 7},
        {u"Flags", 8}};
    for (auto [name, index] : groups)
        if (group == QStringView(name)) return index;
    return 0;  // "Component" and anything unknown
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: emoji_table <emoji-test.txt> <annotations.xml> <derived.xml> <output>\n");
        return 2;
    }
    const QStringList args = app.arguments();
    QHash<QString, Names> names;
    for (int i = 2; i <= 3; ++i)
        if (!readAnnotations(args[i], names)) {
            std::fprintf(stderr, "emoji_table: cannot read %s\n", qPrintable(args[i]));
            return 1;
        }
    QFile test(args[1]);
    if (!test.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "emoji_table: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QList<QStringList> byCategory(9);
    int category = 0, unnamed = 0;
    QTextStream in(&test);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u"# group:")) {
            category = categoryOf(QStringView(line).mid(8).trimmed());
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'#') || category == 0) continue;
        const qsizetype semi = line.indexOf(u';');
        const qsizetype hash = line.indexOf(u'#');
        if (semi < 0 || hash < semi) continue;
        if (QStringView(line).mid(semi + 1, hash - semi - 1).trimmed() != u"fully-qualified") continue;
        QString emoji;
        bool skinTone = false;
        for (const QString& hex : line.left(semi).split(u' ', Qt::SkipEmptyParts)) {
            const uint cp = hex.toUInt(nullptr, 16);
            if (cp >= 0x1F3FB && cp <= 0x1F3FF) skinTone = true;
            const char32_t c = cp;
            emoji += QString::fromUcs4(&c, 1);
        }
        if (skinTone || emoji.isEmpty()) continue;
        const Names n = names.value(bare(emoji));
        QStringList parts;
        if (!n.tts.isEmpty()) parts << n.tts;
        if (!n.keywords.isEmpty()) parts << n.keywords;
        if (parts.isEmpty()) ++unnamed;
        byCategory[category] << QString::number(category) + u'\t' + emoji + u'\t' + parts.join(u" | ");
    }
    QSaveFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "emoji_table: cannot write %s\n", qPrintable(args[4]));
        return 1;
    }
    int total = 0;
    for (int c = 1; c <= 8; ++c) {
        for (const QString& row : byCategory[c]) out.write((row + u'\n').toUtf8());
        total += int(byCategory[c].size());
    }
    if (!out.commit()) return 1;
    std::printf("emoji_table: %d emojis, %d without a Spanish name\n", total, unnamed);
    return 0;
}
