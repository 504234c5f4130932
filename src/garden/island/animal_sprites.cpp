/*
 * Holds the animals' pixel bitmaps in one table, built on first use and unchanged afterwards, and
 * finds one by its kind. The search hands out pointers into that table, so callers borrow a sprite
 * and must not free it.
 */
#include "garden/island/animal_sprites.h"

namespace verdanel::island {

// Frame 1 keeps frame 0's size; where the animal lowers itself, blank rows fill the top so that
// the last row stays the base, as in gallinas with two such rows. Upper and lower case are
// separate legend characters: in conejos h and H have different colour keys.
const std::vector<AnimalSprite>& animalSprites() {
    static const std::vector<AnimalSprite> table = {
        {QStringLiteral("gallinas"),
         {{QStringList{"......r..", ".....rwe.", ".....wwbb", "w...www..", "ww.wwww..", "wwwwwgw..", ".wwwggw..", "..wwww...", "...b.b..."},
           QStringList{".........", ".........", "w........", "ww.......", "wwwww....", "wwwwgww..", ".wwggwwr.", "..wwwwweb", "...b.b..."}}},
         {{'w', "white"}, {'g', "grey"}, {'r', "fr"}, {'b', "beak"}, {'e', "ink"}}},
        {QStringLiteral("gato"),
         {{QStringList{"o.....o.o", "o.....ooo", ".o....oeo", ".oooooooo", ".odododo.", ".d.d..d.d"},
           QStringList{".o....o.o", "o.....ooo", "o.....oeo", ".oooooooo", ".odododo.", "..dd..dd."}}},
         {{'o', "fo"}, {'d', "w2"}, {'e', "ink"}}},
        {QStringLiteral("conejos"),
         {{QStringList{"....h.h", "....h.h", "...hhhh", "..hhhhe", "whhhhhh", "hhhhhh.", ".H..HH."},
           QStringList{"...h.h.", "...h.h.", "..hhhh.", ".hhhhe.", "whhhhhh", "hhhhh..", "H....H."}}},
         {{'h', "h1"}, {'H', "h0"}, {'e', "ink"}, {'w', "white"}}},
        {QStringLiteral("patos"),
         {{QStringList{".....gg..", "....gegbb", "h....gg..", "hhhhhhhh.", ".hhwwhh..", "..hhhh..."},
           QStringList{".........", ".........", "h........", "hhhhhhgg.", ".hhwwhgeb", "..hhhh..."}}},
         {{'g', "g1"}, {'w', "white"}, {'b', "beak"}, {'h', "h2"}, {'e', "ink"}}},
        {QStringLiteral("ovejas"),
         {{QStringList{"..w.w.w..", ".wwwwwwkk", "wwWwwwkek", "wwwwwwwk.", "wwwwwwww.", ".sssssss.", ".k.k..k.k"},
           QStringList{"..w.w.w..", ".wwwWwww.", "wwwwwwwkk", "wwwwwwwke", "wwwwwwwk.", ".sssssss.", "..k.k.k.k"}}},
         {{'w', "white"}, {'W', "cloud2"}, {'s', "cloud1"}, {'k', "ink"}, {'e', "grey"}}},
        {QStringLiteral("cabras"),
         {{QStringList{".......h.", "......hgg", "......gge", "g.....gg.", "ggggggg..", "gGGGGGg..", ".g.g.g.g."},
           QStringList{".........", ".........", "g........", "gggggggh.", "gGGGGGggg", ".g.g..gge", ".g.g..g.."}}},
         {{'g', "st3"}, {'G', "st2"}, {'h', "w1"}, {'e', "ink"}}},
        {QStringLiteral("caballo"),
         {{QStringList{".........m..", "........mhh.", "........mhhe", ".......mhh..", "mhhhhhhhhh..", "mhhhhhhhhh..", ".hhhhhhhh...", ".h.h...h.h..", ".h.h...h.h.."},
           QStringList{"............", ".........m..", "........mhh.", "........mhhe", "mhhhhhhhhh..", "mhhhhhhhhh..", ".hhhhhhhh...", "..h.h..h.h..", "..h.h...h.h."}}},
         {{'h', "w3"}, {'m', "w0"}, {'e', "ink"}}},
    };
    return table;
}

// Scans in table order and compares kinds exactly, case included.
const AnimalSprite* animalSprite(const QString& kind) {
    for (const AnimalSprite& s : animalSprites()) {
        // s is a reference, so this is the address of the table's own entry and outlives the loop.
        if (s.kind == kind) return &s;
    }
    return nullptr;
}

}  // namespace verdanel::island
