#pragma once

#include <QImage>
#include <QWidget>

namespace app {

// A picture box: a borderless panel that shows a background picture, or the
// image drawn into it, which it keeps and repaints itself from.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace app
