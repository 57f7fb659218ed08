/*
 * Shows one of several pages below a strip of tabs that wraps onto as many lines as the width
 * needs. The captions stand in the same order as the pages of the stacked widget, which holds the
 * current index; the strip reads both through its owner. A click or an arrow key calls
 * setCurrentIndex on the owner, and the stack's change signal then repaints the strip and is
 * passed on. Painting and hit tests use stored rectangles, so Relayout must follow a change of
 * captions or width.
 */
#include "app/platform/PageControl.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QVBoxLayout>

namespace Platform {

// Draws the tabs through the style, line by line, and picks a page at a click.
class PageControl::TabLines : public QWidget {
public:
    explicit TabLines(PageControl& owner) : QWidget(&owner), Owner(owner)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Makes the strip reachable with the Tab key, so that the arrow keys can come to
        // keyPressEvent.
        setFocusPolicy(Qt::TabFocus);
    }

    void Relayout()
    {
        Rects.clear();
        const int width = std::max(this->width(), 1);
        int x = 0;
        int y = 0;
        const int height = TabHeight();
        for (std::size_t i = 0; i < Owner.Captions.size(); ++i) {
            const int w = std::min(TabWidth(static_cast<int>(i)), width);
            // The test of x keeps a tab that fills the whole width from leaving an empty line
            // before it. At width 100, three tabs of 40 go to 0 and 40, and the third starts a
            // second line since 80 + 40 exceeds 100.
            if (x > 0 && x + w > width) {
                x = 0;
                y += height;
            }
            Rects.emplace_back(x, y, w, height);
            x += w;
        }
        // bottom() is the last pixel row inside the rectangle: at a height of 20 the second line
        // ends at 39, and 39 / 20 + 1 gives 2. Without tabs the strip keeps the height of one
        // line.
        const int lines = Rects.empty() ? 1 : Rects.back().bottom() / height + 1;
        Lines = lines;
        setFixedHeight(lines * height);
        update();
    }

    int LineCount() const { return Lines; }
    QRect RectOf(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < Rects.size()
                   ? Rects[static_cast<std::size_t>(index)]
                   : QRect();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Relayout itself sets the height, so a change of height alone must not start it again.
        if (event->size().width() != event->oldSize().width())
            Relayout();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int current = Owner.currentIndex();
        for (std::size_t i = 0; i < Rects.size(); ++i) {
            QStyleOptionTab option = Option(static_cast<int>(i));
            option.rect = Rects[i];
            // Set here rather than in Option, which also serves for measuring, so tab widths do
            // not depend on which page is current.
            if (static_cast<int>(i) == current)
                option.state |= QStyle::State_Selected;
            style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        for (std::size_t i = 0; i < Rects.size(); ++i)
            if (Rects[i].contains(event->position().toPoint()))
                Owner.setCurrentIndex(static_cast<int>(i));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        if (step == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        Owner.setCurrentIndex(std::clamp(Owner.currentIndex() + step, 0, Owner.count() - 1));
    }

private:
    QStyleOptionTab Option(int index) const
    {
        QStyleOptionTab option;
        option.initFrom(this);
        // initFrom takes over the focus of the whole strip, which would mark every tab as focused.
        option.state &= ~QStyle::State_HasFocus;
        option.shape = QTabBar::RoundedNorth;
        option.text = Owner.Captions[static_cast<std::size_t>(index)];
        const int last = static_cast<int>(Owner.Captions.size()) - 1;
        option.position = last == 0       ? QStyleOptionTab::OnlyOneTab
                          : index == 0    ? QStyleOptionTab::Beginning
                          : index == last ? QStyleOptionTab::End
                                          : QStyleOptionTab::Middle;
        return option;
    }

    QSize TextSize(int index) const
    {
        const QFontMetrics metrics(font());
        const QString& text = Owner.Captions[static_cast<std::size_t>(index)];
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    }

    int TabWidth(int index) const
    {
        const QStyleOptionTab option = Option(index);
        const int padding = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const QSize size(TextSize(index).width() + padding, TabHeight());
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, size, this).width();
    }

    // Depends on the font and the style but on no caption, so all tabs share one height; Relayout
    // relies on that to count the lines.
    int TabHeight() const
    {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        const int padding = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        const QSize size(0, QFontMetrics(font()).height() + padding);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, size, this).height();
    }

    PageControl& Owner;
    std::vector<QRect> Rects;
    int Lines = 1;
};

PageControl::PageControl(QWidget* parent)
    : QWidget(parent), Pages(new QStackedWidget(this)), Tabs(new TabLines(*this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Tabs);
    layout->addWidget(Pages, 1);
    connect(Pages, &QStackedWidget::currentChanged, this, [this](int index) {
        Tabs->update();
        emit currentChanged(index);
    });
}

PageControl::~PageControl() = default;

int PageControl::addTab(QWidget* page, const QString& caption)
{
    // The caption goes in first: the stack makes its first page current at once and signals it,
    // and a listener may then ask tabText for index 0.
    Captions.push_back(caption);
    const int index = Pages->addWidget(page);
    Tabs->Relayout();
    return index;
}

int PageControl::count() const { return Pages->count(); }

QString PageControl::tabText(int index) const
{
    return index >= 0 && index < count() ? Captions[static_cast<std::size_t>(index)] : QString();
}

QWidget* PageControl::widget(int index) const { return Pages->widget(index); }
int PageControl::indexOf(const QWidget* page) const { return Pages->indexOf(page); }
int PageControl::currentIndex() const { return Pages->currentIndex(); }
QWidget* PageControl::currentWidget() const { return Pages->currentWidget(); }

void PageControl::setCurrentIndex(int index)
{
    // Also drops the -1 that indexOf gives for a page not in the stack, so setCurrentWidget then
    // changes nothing.
    if (index >= 0 && index < count())
        Pages->setCurrentIndex(index);
}

void PageControl::setCurrentWidget(QWidget* page)
{
    setCurrentIndex(indexOf(page));
}

// This and TabRect answer from the last Relayout; TabRect gives a null rectangle for an index out
// of range.
int PageControl::TabLineCount() const { return Tabs->LineCount(); }
QRect PageControl::TabRect(int index) const { return Tabs->RectOf(index); }
QWidget* PageControl::TabBar() const { return Tabs; }

}  // namespace Platform
