#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "kernel/NAContainer.h"
#include "utilities/UBitmap.h"
#include "utilities/UGraphics.h"

namespace GLIMO {

// How one child of the drawn net is drawn.
struct NVDescription {
    // Kind: what shape the child is drawn with.
    static constexpr std::int32_t OtherKind = 0;
    static constexpr std::int32_t ItemKind = 1;
    static constexpr std::int32_t NetKind = 2;

    std::int32_t Index = 0;
    std::int32_t Column = 0;
    std::int32_t Row = 0;
    std::string Header;
    std::int32_t ComponentId = InvalidId;
    std::int32_t Kind = OtherKind;
    std::int32_t CenterX = -1;
    std::int32_t CenterY = -1;
    std::int32_t Radius = 30;
    Utilities::UBitmapColor Color{255, 0, 0};
    std::int32_t LineWidth = 3;
    Utilities::UBitmapColor RingColor{0, 255, 255};
    Utilities::UBitmapColor LinkColor{0, 0, 255};
    std::int32_t LinkWidth = 2;
    // Percent values of the four bars.
    std::array<double, 4> Indicators{10.0, 20.0, 30.0, 40.0};
};

// Draws the structure of one net: each child a circle in a grid cell with four bars and its name
// above it, each link between children a line with a square head. It refers to the net and the
// graphics without owning them; whoever releases the net first gives the drawing another one
// or null.
class NGraphics {
public:
    NGraphics() = default;
    NGraphics(const NGraphics&) = delete;
    NGraphics& operator=(const NGraphics&) = delete;

    // A different net (or null) drops the records and lays out its children; nothing is painted.
    bool SetNet(NAContainer* net);
    NAContainer* GetNet() const { return Net; }
    // A different graphics takes its canvas size and paints the picture.
    bool SetCanvas(Utilities::UGraphics* canvas);
    Utilities::UGraphics* GetCanvas() const { return Canvas; }
    // A component joined the net in the given cell; the layout stays as it is.
    bool OnComponentAdded(std::int32_t id, std::int32_t column = 0, std::int32_t row = 0);

    const std::map<std::int32_t, NVDescription>& GetDescriptions() const { return Descriptions; }
    std::int32_t GetColumns() const { return Columns; }
    std::int32_t GetRows() const { return Rows; }

private:
    void Repaint();
    void LayoutGrid();
    void DrawComponent(const NVDescription& record, bool highlighted);
    void DrawBar(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                 double value, std::int32_t direction, Utilities::UBitmapColor bar,
                 Utilities::UBitmapColor back);
    void DrawLinks(std::int32_t id, const NVDescription& record, bool withLines, bool redrawEnds);
    void DrawLink(const NVDescription& from, const NVDescription& to, bool withLine,
                  bool redrawEnds);

    NAContainer* Net = nullptr;
    std::map<std::int32_t, NVDescription> Descriptions;
    Utilities::UGraphics* Canvas = nullptr;
    std::int32_t CanvasWidth = 0;
    std::int32_t CanvasHeight = 0;
    std::int32_t Columns = 1;
    std::int32_t Rows = 1;
    std::array<Utilities::UBitmapColor, 4> BarBackColors{
        Utilities::UBitmapColor{255, 255, 255, 255}, Utilities::UBitmapColor{255, 255, 255, 255},
        Utilities::UBitmapColor{255, 255, 255, 255}, Utilities::UBitmapColor{255, 255, 255, 255}};
    std::array<Utilities::UBitmapColor, 4> BarColors{
        Utilities::UBitmapColor{255, 0, 0}, Utilities::UBitmapColor{0, 255, 0},
        Utilities::UBitmapColor{0, 0, 255}, Utilities::UBitmapColor{0, 255, 255}};
    Utilities::UBitmapColor BackgroundColor{255, 255, 255, 255};
};

}  // namespace GLIMO
