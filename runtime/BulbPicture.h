#pragma once

#include <QWidget>

// The lit light bulb of the ring window (Image3): shown while a ring sounds. Drawn, not loaded,
// so it scales with the widget and needs no picture file.
class BulbPicture : public QWidget
{
    Q_OBJECT

public:
    explicit BulbPicture(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
