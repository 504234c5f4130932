/*
 * Loads the font files of the resource folder into the font database on the first call of either
 * public function, and keeps the family names and the failed paths in one static result that both
 * functions read.
 */
#include "ui/kit/fonts.h"

#include <QDirIterator>
#include <QFontDatabase>

namespace verdanel {

namespace {

struct Loaded {
    QStringList families;
    QStringList failures;
};

const Loaded& load() {
    static const Loaded loaded = [] {
        Loaded l;
        QDirIterator it(QStringLiteral(":/verdanel/fonts"), QDir::Files);
        QStringList files;
        while (it.hasNext()) files << it.next();
        // Sorted so that the families come out in the same order whatever order the iterator
        // yields.
        files.sort();
        for (const QString& f : files) {
            const int id = QFontDatabase::addApplicationFont(f);
            if (id < 0) {
                l.failures << f;
                continue;
            }
            for (const QString& fam : QFontDatabase::applicationFontFamilies(id))
                if (!l.families.contains(fam)) l.families << fam;
        }
        return l;
    }();
    return loaded;
}

}  // namespace

QStringList registerBundledFonts() { return load().families; }

QStringList bundledFontFailures() { return load().failures; }

}  // namespace verdanel
