/*
 * Records what a QPainter draws as the bytes of an enhanced metafile. The painter passes its state
 * and drawing calls to the engine, which maps coordinates to device pixels and appends one record
 * after another to a stream. Pens, brushes and fonts are metafile objects with handles; the engine
 * keeps at most one of each between calls and writes a new one only when its properties change.
 * Totals for the header are known only once painting ends, so the header is built last and put in
 * front, and the finished bytes can be fetched only after that.
 */
#include "app/platform/EmfPaintDevice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <QTransform>

namespace Platform {
namespace {

// Record types and values of the enhanced metafile format that this writer uses.
enum RecordType : std::uint32_t {
    EmrHeader = 1,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrEof = 14,
    EmrSetMapMode = 17,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrIntersectClipRect = 30,
    EmrSelectObject = 37,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrRectangle = 43,
    EmrExtSelectClipRgn = 75,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutW = 84,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrExtCreatePen = 95,
};

constexpr std::uint32_t EmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t EmfVersion = 0x00010000;
constexpr std::uint32_t MapModeText = 1;
constexpr std::uint32_t BkModeTransparent = 1;
constexpr std::uint32_t TextAlignBaseline = 24;
constexpr std::uint32_t FillAlternate = 1;
constexpr std::uint32_t FillWinding = 2;
constexpr std::uint32_t RegionCopy = 5;
constexpr std::uint32_t GraphicsModeCompatible = 1;
constexpr std::uint32_t BrushSolid = 0;
constexpr std::uint32_t PenGeometric = 0x00010000;
constexpr std::uint32_t PenEndRound = 0x0000, PenEndSquare = 0x0100, PenEndFlat = 0x0200;
constexpr std::uint32_t PenJoinRound = 0x0000, PenJoinBevel = 0x1000, PenJoinMiter = 0x2000;
constexpr std::uint32_t DefaultCharset = 1;
// Handles with the top bit set name stock objects, which exist in every viewer: they take no place
// in the handle table and are neither created nor deleted.
constexpr std::uint32_t StockWhiteBrush = 0x80000000;
constexpr std::uint32_t StockNullBrush = 0x80000005;
constexpr std::uint32_t StockBlackPen = 0x80000007;
constexpr std::uint32_t StockNullPen = 0x80000008;
constexpr std::uint32_t StockSystemFont = 0x8000000D;

constexpr std::int32_t HeaderSize = 108;  // with both header extensions
// Bytes of a text record before its string, type and size included. The string starts at this
// offset, so the fields written by drawTextItem must add up to it.
constexpr std::int32_t TextOutFixedSize = 76;
// The reference device: a 1920 x 1080 screen at 96 dpi.
constexpr std::int32_t ReferenceWidth = 1920, ReferenceHeight = 1080;
// 25.4 / 96 is about 0.2646 mm, so 96 pixels make one inch.
constexpr double MillimetresPerPixel = 25.4 / EmfPaintDevice::Dpi;
// Coordinates are kept far inside 32 bits, so viewers doing arithmetic on them cannot overflow.
constexpr double CoordinateLimit = 1e8;

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
// Infinities are clamped to the limit, but a NaN passes through the clamp and has no defined
// result, so the emitters for lines and polygons drop such points first.
std::int32_t Coordinate(double value)
{
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -CoordinateLimit, CoordinateLimit)));
}

std::uint32_t ColorRef(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
           (static_cast<std::uint32_t>(rgb.blue()) << 16);
}

// Little-endian record bytes, each record padded to a multiple of four bytes.
class RecordStream {
public:
    // Writes a zero where the size belongs; End fills it in. Only one start position is
    // remembered, so records cannot be nested.
    void Begin(std::uint32_t type)
    {
        Start = Bytes.size();
        U32(type);
        U32(0);
    }
    void End()
    {
        // Padding comes before the size is taken because the size includes it: 13 bytes become 16.
        // Since each record ends on a multiple of four, aligning the whole stream also aligns the
        // record.
        while (Bytes.size() % 4 != 0)
            U8(0);
        const auto size = static_cast<std::uint32_t>(Bytes.size() - Start);
        // The size field follows the four bytes of the type, lowest byte first.
        for (int k = 0; k < 4; ++k)
            Bytes[Start + 4 + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
        ++Count;
    }
    void U8(std::uint32_t value) { Bytes.append(static_cast<char>(value & 0xFF)); }
    void U16(std::uint32_t value)
    {
        U8(value);
        U8(value >> 8);
    }
    void U32(std::uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void I16(std::int32_t value) { U16(static_cast<std::uint32_t>(value) & 0xFFFF); }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
    void Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        I32(left);
        I32(top);
        I32(right);
        I32(bottom);
    }
    void Utf16(const QString& text)
    {
        for (const QChar c : text)
            U16(c.unicode());
    }
    // Pads inside a record, for a field that must start on a four-byte boundary after a string of
    // odd length.
    void Align4()
    {
        while (Bytes.size() % 4 != 0)
            U8(0);
    }

    QByteArray Bytes;
    // Counts finished records only; End raises it.
    std::uint32_t Count = 0;

private:
    qsizetype Start = 0;
};

// The properties that tell one pen object from another, in the form the record stores them. Equal
// keys mean the existing object can be used again.
struct PenKey {
    std::uint32_t Style = 0;
    std::uint32_t Width = 1;
    std::uint32_t Color = 0;
    bool operator==(const PenKey&) const = default;
};

// Height is in device pixels and Escapement in tenths of a degree, counterclockwise, from 0 to
// 3599.
struct FontKey {
    QString Family;
    std::int32_t Height = 0;
    std::int32_t Escapement = 0;
    std::int32_t Weight = 400;
    bool Italic = false;
    bool operator==(const FontKey&) const = default;
};

// In device pixels, after the painter's transform, so that boxes set under different transforms
// can be compared.
struct ClipBox {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const ClipBox&) const = default;
};

// Empty for no pen at all, which has no pen object here: SelectPen uses the stock null pen instead
// and reads this value only after PenShows has ruled that case out.
std::optional<std::uint32_t> PenStyleCode(Qt::PenStyle style)
{
    switch (style) {
    case Qt::NoPen: return std::nullopt;
    case Qt::DashLine: return 1;
    case Qt::DotLine: return 2;
    case Qt::DashDotLine: return 3;
    case Qt::DashDotDotLine: return 4;
    default: return 0;
    }
}

// Alpha decides only whether something is drawn. ColorRef leaves it out, so alpha 1 and alpha 255
// yield the same record.
bool Shows(const QColor& color) { return color.isValid() && color.alpha() > 0; }

}  // namespace

class EmfPaintEngine : public QPaintEngine {
public:
    // Claiming all features makes QPainter hand over coordinates and state as they are instead of
    // adapting them first, so the drawing methods apply the transform themselves.
    EmfPaintEngine(int width, int height)
        : QPaintEngine(QPaintEngine::AllFeatures), Width(width), Height(height)
    {
    }

    bool begin(QPaintDevice*) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawLines(const QLineF* lines, int lineCount) override;
    void drawLines(const QLine* lines, int lineCount) override;
    void drawRects(const QRectF* rects, int rectCount) override;
    void drawRects(const QRect* rects, int rectCount) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath& path) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    // The charts draw no pixmaps when they export; a metafile of them needs none.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    // The complete metafile, header included; empty from begin until end.
    QByteArray Result;

private:
    std::uint32_t NewHandle();
    void DeleteHandle(std::uint32_t handle);
    void Select(std::uint32_t handle, std::uint32_t& selected);
    bool PenShows() const;
    bool BrushShows() const;
    void SelectPen(bool wanted);
    void SelectBrush(bool wanted);
    void SelectFont(const FontKey& key);
    void SetPolyFillMode(Qt::FillRule rule);
    void UpdateClip();
    // Points are in device pixels; polylines break at points that are not finite.
    void EmitPolyline(const QPolygonF& points);
    void EmitPolygon(const QPolygonF& points);
    void EmitPoints(RecordType small, RecordType large, const QPolygonF& points);
    void SimpleRecord(RecordType type, std::uint32_t value);
    QByteArray Header() const;

    int Width;
    int Height;
    RecordStream Records;
    std::vector<bool> HandleUsed{true};  // index 0 stands for the metafile itself
    // The largest size the handle table has reached, counting index 0. It does not shrink when
    // objects are deleted, because a viewer must reserve room for the peak.
    std::uint32_t HandleCount = 1;

    QPen Pen;
    QBrush Brush;
    QTransform Transform;

    // For pen, brush and font alike: the key describes the one object that exists, the object
    // field is its handle or 0 for none, and the selected field is what a viewer has selected at
    // this point of the stream, which may be a stock handle.
    std::optional<PenKey> PenObjectKey;
    std::uint32_t PenObject = 0;
    std::uint32_t SelectedPen = 0;
    std::optional<QColor> BrushObjectColor;
    std::uint32_t BrushObject = 0;
    std::uint32_t SelectedBrush = 0;
    std::optional<FontKey> FontObjectKey;
    std::uint32_t FontObject = 0;
    std::uint32_t SelectedFont = 0;
    // These mirror the state a viewer has reached. They are empty until the first such record is
    // written, so the first use always writes one.
    std::optional<std::uint32_t> TextColor;
    std::optional<std::uint32_t> FillMode;
    std::optional<ClipBox> Clip;
};

// Resets the stream together with everything that mirrors it, so that the device can be painted on
// again. A mirror left over from an earlier picture would suppress records the new one needs.
bool EmfPaintEngine::begin(QPaintDevice*)
{
    Records = RecordStream();
    HandleUsed.assign(1, true);
    HandleCount = 1;
    PenObjectKey.reset();
    BrushObjectColor.reset();
    FontObjectKey.reset();
    // 0 equals no stock handle and no created one, so the first selection of each kind is always
    // written.
    PenObject = SelectedPen = BrushObject = SelectedBrush = FontObject = SelectedFont = 0;
    TextColor.reset();
    FillMode.reset();
    Clip.reset();
    Pen = QPen();
    Brush = QBrush();
    Transform = QTransform();
    Result.clear();

    SimpleRecord(EmrSetMapMode, MapModeText);
    SimpleRecord(EmrSetBkMode, BkModeTransparent);
    // Text positions are baseline points, as QPainter gives them; drawTextItem relies on this
    // alignment.
    SimpleRecord(EmrSetTextAlign, TextAlignBaseline);
    return true;
}

// Closes the stream in a fixed order: deselect, delete, end record, then the header.
bool EmfPaintEngine::end()
{
    // Objects still selected cannot be deleted, so the stock ones take their place first.
    Select(StockBlackPen, SelectedPen);
    Select(StockWhiteBrush, SelectedBrush);
    Select(StockSystemFont, SelectedFont);
    for (std::uint32_t handle : {PenObject, BrushObject, FontObject})
        if (handle != 0)
            DeleteHandle(handle);

    Records.Begin(EmrEof);
    Records.U32(0);   // palette entries
    Records.U32(16);  // offset of the (empty) palette
    Records.U32(20);  // size of this record, repeated at its end
    Records.End();

    // Only now are the byte count, record count and handle count final.
    Result = Header() + Records.Bytes;
    return true;
}

// Uses its own stream, so building the header does not change the record count it reports.
QByteArray EmfPaintEngine::Header() const
{
    // Two strings, each ended by a null, and one more null to end the list: 17 + 1 + 5 + 1 + 1 =
    // 25 UTF-16 units.
    const QString description = QStringLiteral("LifeNet Workbench") + QChar(0) +
                                QStringLiteral("Chart") + QChar(0) + QChar(0);
    RecordStream header;
    header.Begin(EmrHeader);
    // The bounds are in pixels and include their last row and column, hence the minus one.
    header.Rect(0, 0, Width - 1, Height - 1);
    // The frame is in hundredths of a millimetre: a width of 96 pixels gives 2540.
    header.Rect(0, 0, Coordinate(Width * MillimetresPerPixel * 100),
                Coordinate(Height * MillimetresPerPixel * 100));
    header.U32(EmfSignature);
    header.U32(EmfVersion);
    // Rounded up to a multiple of four to match the padding End adds: 25 units are 50 bytes and
    // take 52, so the header record is 160 bytes long.
    const auto descriptionBytes = static_cast<std::uint32_t>((description.size() * 2 + 3) / 4 * 4);
    const std::uint32_t headerBytes = HeaderSize + descriptionBytes;
    header.U32(headerBytes + static_cast<std::uint32_t>(Records.Bytes.size()));
    // One more for the header record itself.
    header.U32(Records.Count + 1);
    header.U16(HandleCount);
    header.U16(0);
    header.U32(static_cast<std::uint32_t>(description.size()));
    header.U32(HeaderSize);
    header.U32(0);  // palette entries
    header.I32(ReferenceWidth);
    header.I32(ReferenceHeight);
    header.I32(Coordinate(ReferenceWidth * MillimetresPerPixel));
    header.I32(Coordinate(ReferenceHeight * MillimetresPerPixel));
    header.U32(0);  // no pixel format
    header.U32(0);
    header.U32(0);  // not OpenGL
    // The same screen size in micrometres, which keeps what whole millimetres lose: the height of
    // 1080 pixels is 286 above but 285750 here.
    header.I32(Coordinate(ReferenceWidth * MillimetresPerPixel * 1000));
    header.I32(Coordinate(ReferenceHeight * MillimetresPerPixel * 1000));
    header.Utf16(description);
    header.End();
    return header.Bytes;
}

void EmfPaintEngine::SimpleRecord(RecordType type, std::uint32_t value)
{
    Records.Begin(type);
    Records.U32(value);
    Records.End();
}

// Hands out the lowest free index, so handles of deleted objects are used again and the table
// stays small. Index 0 is marked as used from the start and is never returned.
std::uint32_t EmfPaintEngine::NewHandle()
{
    const auto it = std::find(HandleUsed.begin(), HandleUsed.end(), false);
    const auto handle = static_cast<std::uint32_t>(it - HandleUsed.begin());
    if (it == HandleUsed.end())
        HandleUsed.push_back(true);
    else
        *it = true;
    HandleCount = std::max(HandleCount, handle + 1);
    return handle;
}

// The object must not be selected any more; callers select its replacement first.
void EmfPaintEngine::DeleteHandle(std::uint32_t handle)
{
    SimpleRecord(EmrDeleteObject, handle);
    HandleUsed[handle] = false;
}

// Writes a record only when the selection changes. The second argument must be the mirror field
// for the handle's own kind of object.
void EmfPaintEngine::Select(std::uint32_t handle, std::uint32_t& selected)
{
    if (selected == handle)
        return;
    SimpleRecord(EmrSelectObject, handle);
    selected = handle;
}

bool EmfPaintEngine::PenShows() const
{
    return Pen.style() != Qt::NoPen && Shows(Pen.color());
}

bool EmfPaintEngine::BrushShows() const
{
    return Brush.style() != Qt::NoBrush && Shows(Brush.color());
}

// Selects the null pen when no outline is wanted or the pen would not show; otherwise makes sure
// an object with the current pen's properties exists and is selected.
void EmfPaintEngine::SelectPen(bool wanted)
{
    if (!wanted || !PenShows()) {
        Select(StockNullPen, SelectedPen);
        return;
    }
    PenKey key;
    key.Style = PenGeometric | *PenStyleCode(Pen.style());
    switch (Pen.capStyle()) {
    case Qt::FlatCap: key.Style |= PenEndFlat; break;
    case Qt::RoundCap: key.Style |= PenEndRound; break;
    default: key.Style |= PenEndSquare; break;
    }
    switch (Pen.joinStyle()) {
    case Qt::RoundJoin: key.Style |= PenJoinRound; break;
    case Qt::BevelJoin: key.Style |= PenJoinBevel; break;
    default: key.Style |= PenJoinMiter; break;
    }
    // A pen that is not cosmetic grows with the transform. The root of the determinant averages
    // unequal scales: 2 across and 8 down widen the pen by 4. The result is held between 1 and
    // 1000, so a pen of width 0 still draws one pixel.
    double width = Pen.widthF();
    if (!Pen.isCosmetic())
        width *= std::sqrt(std::abs(Transform.determinant()));
    key.Width = static_cast<std::uint32_t>(std::clamp<long>(std::lround(width), 1, 1000));
    key.Color = ColorRef(Pen.color());
    // An empty key differs from every other, so the first visible pen always creates an object.
    if (PenObjectKey != key) {
        const std::uint32_t handle = NewHandle();
        Records.Begin(EmrExtCreatePen);
        Records.U32(handle);
        Records.U32(0);  // no brush bitmap: offset and size of its header and bits
        Records.U32(0);
        Records.U32(0);
        Records.U32(0);
        Records.U32(key.Style);
        Records.U32(key.Width);
        Records.U32(BrushSolid);
        Records.U32(key.Color);
        Records.U32(0);  // hatch
        Records.U32(0);  // no custom dash entries
        Records.End();
        // The new pen is selected before the old one is deleted, since a selected object cannot
        // be. Both exist for a moment, so successive pens alternate between two handles.
        Select(handle, SelectedPen);
        if (PenObject != 0)
            DeleteHandle(PenObject);
        PenObject = handle;
        PenObjectKey = key;
    }
    // Still needed when the object was kept, because the null pen may have been selected in
    // between.
    Select(PenObject, SelectedPen);
}

// Works like SelectPen. Every brush style except no brush becomes a solid brush of the brush's
// colour.
void EmfPaintEngine::SelectBrush(bool wanted)
{
    if (!wanted || !BrushShows()) {
        Select(StockNullBrush, SelectedBrush);
        return;
    }
    const QColor color = Brush.color().toRgb();
    if (BrushObjectColor != color) {
        const std::uint32_t handle = NewHandle();
        Records.Begin(EmrCreateBrushIndirect);
        Records.U32(handle);
        Records.U32(BrushSolid);
        Records.U32(ColorRef(color));
        Records.U32(0);  // hatch
        Records.End();
        Select(handle, SelectedBrush);
        if (BrushObject != 0)
            DeleteHandle(BrushObject);
        BrushObject = handle;
        BrushObjectColor = color;
    }
    Select(BrushObject, SelectedBrush);
}

void EmfPaintEngine::SelectFont(const FontKey& key)
{
    if (FontObjectKey != key) {
        const std::uint32_t handle = NewHandle();
        Records.Begin(EmrExtCreateFontIndirectW);
        Records.U32(handle);
        Records.I32(-key.Height);  // negative: the character height, without leading
        Records.I32(0);            // width from the aspect ratio
        Records.I32(key.Escapement);
        // The angle of the single characters; it equals that of the baseline, so letters turn with
        // their line.
        Records.I32(key.Escapement);
        Records.I32(key.Weight);
        Records.U8(key.Italic ? 1 : 0);
        Records.U8(0);  // underline and strike-out are drawn as lines by the painter
        Records.U8(0);
        Records.U8(DefaultCharset);
        Records.U8(0);  // output, clip precision, quality, pitch and family: defaults
        Records.U8(0);
        Records.U8(0);
        Records.U8(0);
        // The name field is exactly 32 units long. Taking at most 31 leaves room for the closing
        // null, and the loop fills the rest with zeros.
        const QString face = key.Family.left(31);
        Records.Utf16(face);
        for (qsizetype k = face.size(); k < 32; ++k)
            Records.U16(0);
        Records.End();
        Select(handle, SelectedFont);
        if (FontObject != 0)
            DeleteHandle(FontObject);
        FontObject = handle;
        FontObjectKey = key;
    }
    Select(FontObject, SelectedFont);
}

void EmfPaintEngine::SetPolyFillMode(Qt::FillRule rule)
{
    const std::uint32_t mode = rule == Qt::WindingFill ? FillWinding : FillAlternate;
    if (FillMode == mode)
        return;
    SimpleRecord(EmrSetPolyFillMode, mode);
    FillMode = mode;
}

// Only the parts flagged as changed are read; the others keep the values copied earlier. Pen,
// brush and fonts become records later, when something is drawn with them, whereas the clip is
// written here.
void EmfPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen)
        Pen = state.pen();
    if (flags & DirtyBrush)
        Brush = state.brush();
    if (flags & DirtyTransform)
        Transform = state.transform();
    if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled | DirtyTransform))
        UpdateClip();
}

// Reduces the painter's clip to the box around it, rounded outwards so that no partly covered
// pixel is lost: 10.2 to 20.3 becomes 10 to 21. Writes nothing when the box is the one already in
// force.
void EmfPaintEngine::UpdateClip()
{
    std::optional<ClipBox> wanted;
    if (painter() != nullptr && painter()->hasClipping()) {
        const QRectF box = painter()->combinedTransform().mapRect(painter()->clipBoundingRect());
        wanted = ClipBox{Coordinate(std::floor(box.left())), Coordinate(std::floor(box.top())),
                         Coordinate(std::ceil(box.right())), Coordinate(std::ceil(box.bottom()))};
    }
    if (wanted == Clip)
        return;
    // Intersecting can only narrow a clip, so the old one has to go first. Otherwise going from
    // 0..100 to 50..200 would leave 50..100.
    if (Clip) {
        // An empty region in copy mode restores the whole picture as the clip.
        Records.Begin(EmrExtSelectClipRgn);
        Records.U32(0);
        Records.U32(RegionCopy);
        Records.End();
    }
    if (wanted) {
        Records.Begin(EmrIntersectClipRect);
        Records.Rect(wanted->Left, wanted->Top, wanted->Right, wanted->Bottom);
        Records.End();
    }
    Clip = wanted;
}

// Writes one record holding all the points, which must be finite and at least one, as the bounds
// start out reversed and become valid only with the first point.
void EmfPaintEngine::EmitPoints(RecordType small, RecordType large, const QPolygonF& points)
{
    std::int32_t left = std::numeric_limits<std::int32_t>::max(), top = left;
    std::int32_t right = std::numeric_limits<std::int32_t>::min(), bottom = right;
    std::vector<std::array<std::int32_t, 2>> device;
    device.reserve(static_cast<std::size_t>(points.size()));
    for (const QPointF& p : points) {
        const std::array<std::int32_t, 2> d{Coordinate(p.x()), Coordinate(p.y())};
        left = std::min(left, d[0]);
        right = std::max(right, d[0]);
        top = std::min(top, d[1]);
        bottom = std::max(bottom, d[1]);
        device.push_back(d);
    }
    // The short form takes four bytes a point instead of eight. One coordinate outside the 16-bit
    // range, such as 40000, switches the whole record to the long form.
    const bool fits = left >= -32768 && right <= 32767 && top >= -32768 && bottom <= 32767;
    Records.Begin(fits ? small : large);
    Records.Rect(left, top, right, bottom);
    Records.U32(static_cast<std::uint32_t>(device.size()));
    for (const auto& d : device) {
        if (fits) {
            Records.I16(d[0]);
            Records.I16(d[1]);
        } else {
            Records.I32(d[0]);
            Records.I32(d[1]);
        }
    }
    Records.End();
}

// Splits the line at gaps: of five points with a NaN in the third, the first two and the last two
// become separate polylines. A run of a single point is dropped.
void EmfPaintEngine::EmitPolyline(const QPolygonF& points)
{
    QPolygonF run;
    const auto flush = [&] {
        if (run.size() >= 2)
            EmitPoints(EmrPolyline16, EmrPolyline, run);
        run.clear();
    };
    for (const QPointF& p : points) {
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            run.append(p);
        else
            flush();
    }
    flush();
}

// Unlike a polyline, a polygon closes over points that are not finite by joining their neighbours.
// With fewer than three points left it writes nothing.
void EmfPaintEngine::EmitPolygon(const QPolygonF& points)
{
    QPolygonF finite;
    for (const QPointF& p : points)
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            finite.append(p);
    if (finite.size() >= 3)
        EmitPoints(EmrPolygon16, EmrPolygon, finite);
}

void EmfPaintEngine::drawLines(const QLineF* lines, int lineCount)
{
    if (!PenShows())
        return;
    SelectPen(true);
    // Lines that continue each other become one polyline.
    QPolygonF run;
    for (int i = 0; i < lineCount; ++i) {
        const QPointF from = Transform.map(lines[i].p1());
        const QPointF to = Transform.map(lines[i].p2());
        // A line that does not start where the last one ended flushes the run and begins a new
        // one. (0,0)-(5,0) followed by (5,0)-(5,5) makes one polyline of three points; on the
        // first pass the run is empty and the flush writes nothing.
        if (run.isEmpty() || run.last() != from) {
            EmitPolyline(run);
            run.clear();
            run.append(from);
        }
        run.append(to);
    }
    // The last run has no successor to flush it.
    EmitPolyline(run);
}

void EmfPaintEngine::drawLines(const QLine* lines, int lineCount)
{
    std::vector<QLineF> converted(lines, lines + lineCount);
    drawLines(converted.data(), lineCount);
}

void EmfPaintEngine::drawRects(const QRectF* rects, int rectCount)
{
    if (!PenShows() && !BrushShows())
        return;
    // A rectangle record can hold only upright boxes, so beyond moving and scaling the corners go
    // out as a polygon. QPolygonF repeats the first corner as a fifth point; four are enough
    // because the polygon record closes itself.
    if (Transform.type() > QTransform::TxScale) {
        for (int i = 0; i < rectCount; ++i)
            drawPolygon(QPolygonF(rects[i]).constData(), 4, OddEvenMode);
        return;
    }
    // Both are selected even if just one shows: the other then becomes the null object, which
    // keeps an earlier pen or brush from being used.
    SelectPen(true);
    SelectBrush(true);
    for (int i = 0; i < rectCount; ++i) {
        const QRectF box = Transform.mapRect(rects[i]).normalized();
        // A rectangle record leaves out its right and bottom edge; a painter's rectangle
        // covers them.
        Records.Begin(EmrRectangle);
        Records.Rect(Coordinate(box.left()), Coordinate(box.top()), Coordinate(box.right()) + 1,
                     Coordinate(box.bottom()) + 1);
        Records.End();
    }
}

void EmfPaintEngine::drawRects(const QRect* rects, int rectCount)
{
    std::vector<QRectF> converted(rects, rects + rectCount);
    drawRects(converted.data(), rectCount);
}

void EmfPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    QPolygonF device;
    device.reserve(pointCount);
    for (int i = 0; i < pointCount; ++i)
        device.append(Transform.map(points[i]));
    // An open line has no inside, so the brush plays no part and a missing pen means nothing to
    // draw.
    if (mode == PolylineMode) {
        if (!PenShows())
            return;
        SelectPen(true);
        EmitPolyline(device);
        return;
    }
    if (!PenShows() && !BrushShows())
        return;
    // Winding and convex mode both fill by the winding rule.
    SetPolyFillMode(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    SelectPen(true);
    SelectBrush(true);
    EmitPolygon(device);
}

void EmfPaintEngine::drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode)
{
    std::vector<QPointF> converted(points, points + pointCount);
    drawPolygon(converted.data(), pointCount, mode);
}

// Fills and outlines in two passes, fill first so that the outline lies on top. Qt flattens the
// curves and applies the transform, so the polygons arrive in device pixels.
void EmfPaintEngine::drawPath(const QPainterPath& path)
{
    if (BrushShows()) {
        SetPolyFillMode(path.fillRule());
        // The polygons made for filling may join several subpaths by extra edges, which a visible
        // pen would draw.
        SelectPen(false);
        SelectBrush(true);
        for (const QPolygonF& polygon : path.toFillPolygons(Transform))
            EmitPolygon(polygon);
    }
    if (PenShows()) {
        SelectPen(true);
        for (const QPolygonF& polygon : path.toSubpathPolygons(Transform))
            EmitPolyline(polygon);
    }
}

// Text takes the pen's colour, so it is left out when the pen does not show. Size and angle go
// into the font, because the record itself carries no transform.
void EmfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    if (text.isEmpty() || !PenShows())
        return;
    const QFont font = textItem.font();
    const QFontMetricsF metrics(font, paintDevice());
    // The direction of the transformed X axis gives the angle. The lengths of the two transformed
    // axes give the scale along the baseline and the scale of the height.
    const double angle = std::atan2(Transform.m12(), Transform.m11()) * 180.0 / std::numbers::pi;
    const double across = std::hypot(Transform.m11(), Transform.m12());
    const double up = std::hypot(Transform.m21(), Transform.m22());
    // pixelSize is not positive for a font set in points, which is then converted: 10 points at 96
    // dpi are 13.33 pixels.
    const double pixels =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * EmfPaintDevice::Dpi / 72.0;

    FontKey key;
    key.Family = font.family();
    key.Height = std::max(1, Coordinate(pixels * up));
    // Qt's angle runs clockwise on the screen and the record's counterclockwise, hence the sign. A
    // quarter turn clockwise gives -900, and the next line brings it into range as 2700.
    key.Escapement = static_cast<std::int32_t>(std::lround(-angle * 10.0));
    key.Escapement = (key.Escapement % 3600 + 3600) % 3600;
    key.Weight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
    key.Italic = font.italic();
    SelectFont(key);

    const std::uint32_t color = ColorRef(Pen.color());
    if (TextColor != color) {
        SimpleRecord(EmrSetTextColor, color);
        TextColor = color;
    }

    // Advances per UTF-16 unit; the second unit of a surrogate pair advances by nothing.
    std::vector<std::int32_t> advances(static_cast<std::size_t>(text.size()), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() &&
                          text[i + 1].isLowSurrogate();
        // A surrogate pair is measured as one character. The advances are stored with the text, so
        // a viewer keeps the spacing measured here.
        const double advance = metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1));
        advances[static_cast<std::size_t>(i)] = Coordinate(advance * across);
        if (pair)
            ++i;
    }

    const QPointF origin = Transform.map(p);
    const QRectF box = Transform.mapRect(QRectF(p.x(), p.y() - metrics.ascent(),
                                                metrics.horizontalAdvance(text), metrics.height()));
    const auto chars = static_cast<std::uint32_t>(text.size());
    // Must equal what Utf16 and Align4 write below: five characters are 10 bytes and take 12, so
    // the advances start at offset 76 + 12 = 88.
    const std::uint32_t stringBytes = (chars * 2 + 3) / 4 * 4;
    Records.Begin(EmrExtTextOutW);
    Records.Rect(Coordinate(box.left()), Coordinate(box.top()), Coordinate(box.right()),
                 Coordinate(box.bottom()));
    Records.U32(GraphicsModeCompatible);
    // Hundredths of a millimetre per pixel, across and down, about 26.46.
    Records.F32(static_cast<float>(MillimetresPerPixel * 100));
    Records.F32(static_cast<float>(MillimetresPerPixel * 100));
    Records.I32(Coordinate(origin.x()));
    Records.I32(Coordinate(origin.y()));
    Records.U32(chars);
    Records.U32(TextOutFixedSize);
    Records.U32(0);          // options: no opaque box, no clipping
    Records.Rect(0, 0, 0, 0);  // the unused opaque box
    Records.U32(TextOutFixedSize + stringBytes);
    Records.Utf16(text);
    Records.Align4();
    for (const std::int32_t advance : advances)
        Records.I32(advance);
    Records.End();
}

EmfPaintDevice::EmfPaintDevice(int width, int height)
    : Width(std::max(width, 1)),
      Height(std::max(height, 1)),
      Engine(std::make_unique<EmfPaintEngine>(Width, Height))
{
}

// Defined here because destroying the engine needs its complete type, which only this source has.
EmfPaintDevice::~EmfPaintDevice() = default;

QPaintEngine* EmfPaintDevice::paintEngine() const
{
    return Engine.get();
}

// Empty until the painter has ended, because the engine assembles the metafile in end.
QByteArray EmfPaintDevice::Data() const
{
    return Engine->Result;
}

// Tells Qt the same resolution that drawTextItem and the header use, so layout, font sizes and the
// picture's physical size agree.
int EmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return Width;
    case PdmHeight: return Height;
    case PdmWidthMM: return Coordinate(Width * MillimetresPerPixel);
    case PdmHeightMM: return Coordinate(Height * MillimetresPerPixel);
    case PdmNumColors: return std::numeric_limits<int>::max();
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return Dpi;
    case PdmDevicePixelRatio: return 1;
    // This metric is the pixel ratio times a fixed factor; for a ratio of 1 that is the factor
    // itself.
    case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

}  // namespace Platform
