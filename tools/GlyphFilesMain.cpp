// Writes the bitmap font's glyph files: lifenet-glyphs FOLDER (the program reads them from
// "Font" in its working folder).
#include <cstdio>

#include <QGuiApplication>

#include "tools/GlyphFiles.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lifenet-glyphs FOLDER\n");
        return 2;
    }
    // Drawing glyphs into images needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    const int written = Tools::WriteGlyphFiles(argv[1]);
    if (written != 256) {
        std::fprintf(stderr, "lifenet-glyphs: %d of 256 glyph files written into %s\n", written, argv[1]);
        return 1;
    }
    return 0;
}
