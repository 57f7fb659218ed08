#pragma once

#include <vector>

#include <QString>
#include <QWidget>

class QStackedWidget;

namespace Platform {

// Pages with their tabs on as many lines as the width needs, so that every tab stays in view:
// the style's own tabs, laid from the left, a line filled before the next begins.
class PageControl : public QWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);
    ~PageControl() override;

    // The page is adopted; the first page added becomes the current one.
    int addTab(QWidget* page, const QString& caption);
    int count() const;
    QString tabText(int index) const;
    // Null for an index out of range.
    QWidget* widget(int index) const;
    int indexOf(const QWidget* page) const;
    int currentIndex() const;
    QWidget* currentWidget() const;
    // An index out of range, or a page not held, changes nothing.
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* page);

    // The lines the tabs take at the control's width, and where each tab stands.
    int TabLineCount() const;
    // In the coordinates of the tabs' widget.
    QRect TabRect(int index) const;
    QWidget* TabBar() const;

signals:
    void currentChanged(int index);

private:
    class TabLines;

    QStackedWidget* Pages;
    TabLines* Tabs;
    std::vector<QString> Captions;
};

}  // namespace Platform
