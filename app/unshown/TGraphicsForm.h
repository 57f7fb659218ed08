#pragma once

#include <QWidget>

class QLabel;

// A picture window: one image filling it, stretched. Nothing draws into it.
class TGraphicsForm : public QWidget {
    Q_OBJECT

public:
    explicit TGraphicsForm(QWidget* parent = nullptr);
    ~TGraphicsForm() override;

    QLabel* Image;
};
