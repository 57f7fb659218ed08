#pragma once

#include <cstdint>
#include <string>

namespace Utilities {

class UAGraphics;

// A font: a name, the extra advance after each glyph in percent of its width, and a scale.
// Texts are printed from the drawing target's pen position, which they advance.
class UAFont {
public:
    UAFont() = default;
    UAFont(const UAFont&) = delete;
    UAFont& operator=(const UAFont&) = delete;
    virtual ~UAFont() = default;

    virtual bool SetName(const std::string& name);
    virtual bool SetSpacing(float spacing);
    virtual bool SetScale(float scale);
    const std::string& GetName() const { return Name; }
    float GetSpacing() const { return Spacing; }
    float GetScale() const { return Scale; }

    virtual std::int32_t GetSymbolWidth(char16_t symbol) const = 0;
    virtual std::int32_t GetCharWidth(char symbol) const = 0;
    virtual bool LoadSymbol(char16_t symbol, const std::string& fileName) = 0;
    virtual bool SaveSymbol(char16_t symbol, const std::string& fileName) = 0;
    virtual void DrawSymbol(char16_t symbol, UAGraphics* target) = 0;
    // The character's code is its byte taken as unsigned.
    virtual void DrawChar(char symbol, UAGraphics* target) = 0;

    // UTF-8 text, drawn through the font's Windows Cyrillic codes.
    void PrintText(const std::string& text, UAGraphics* target);
    void PrintWideText(const std::u16string& text, UAGraphics* target);

protected:
    // The pen's x after a glyph of the width.
    std::int32_t Advance(std::int32_t x, std::int32_t width) const;

    std::string Name = "Font";
    float Spacing = 0.0f;
    float Scale = 1.0f;
};

}  // namespace Utilities
