// Build step: draws the logo (an SVG) at the sizes Windows shows an application icon at and writes
// them into one .ico file. Each size goes through Qt's ICO writer (which writes one picture per
// file); their entries are then gathered under one directory.
//
//   verdanel_icon_writer <logo.svg> <out.ico>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {

struct Entry {
    QByteArray header;  // the 16-byte directory entry, offset still to be set
    QByteArray data;
};

// The one picture of an .ico written by Qt: its directory entry and its bytes.
bool readSingle(const QByteArray& ico, Entry& entry) {
    if (ico.size() < 22 || qFromLittleEndian<quint16>(ico.constData() + 4) != 1) return false;
    entry.header = ico.mid(6, 16);
    const quint32 size = qFromLittleEndian<quint32>(ico.constData() + 6 + 8);
    const quint32 offset = qFromLittleEndian<quint32>(ico.constData() + 6 + 12);
    if (qsizetype(offset) + qsizetype(size) > ico.size()) return false;
    entry.data = ico.mid(offset, size);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("uso: verdanel_icon_writer <logo.svg> <salida.ico>\n", stderr);
        return 2;
    }
    QSvgRenderer logo(QString::fromLocal8Bit(argv[1]));
    if (!logo.isValid()) {
        std::fprintf(stderr, "icon: cannot read %s\n", argv[1]);
        return 1;
    }

    QList<Entry> entries;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        QImage picture(size, size, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            logo.render(&painter, QRectF(0, 0, size, size));
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        Entry entry;
        if (!writer.write(picture) || !readSingle(buffer.data(), entry)) {
            std::fprintf(stderr, "icon: Qt's ICO writer failed at %d px: %s\n", size,
                         qPrintable(writer.errorString()));
            return 1;
        }
        entries << entry;
    }

    QByteArray ico(6, '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2);  // type: icon
    qToLittleEndian<quint16>(quint16(entries.size()), ico.data() + 4);
    quint32 offset = quint32(6 + 16 * entries.size());
    for (Entry& entry : entries) {
        qToLittleEndian<quint32>(offset, entry.header.data() + 12);
        ico += entry.header;
        offset += quint32(entry.data.size());
    }
    for (const Entry& entry : entries) ico += entry.data;

    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.commit()) {
        std::fprintf(stderr, "icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
