#pragma once

#include <QDialog>

class QLabel;

namespace app {

class PictureBox;

// The About box: title picture, version line, a line from the maker and a
// lower panel with the link to the maker's web page. It has no button of its
// own; only its title bar closes it.
class Form2 final : public QDialog {
    Q_OBJECT
public:
    // Loads the box over its owner window, which runs Form_Load.
    explicit Form2(QWidget* owner);

    void setVisible(bool visible) override;

    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    PictureBox* Picture3 = nullptr;
    QLabel* Label12 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Label12_Click();

    void buildControls();
    // Centres the box's frame on its owner's frame, the box's frame
    // margins being those given.
    void placeOverOwner(const QMargins& frame);
    bool m_placed = false; // placed by the frame it really has
};

} // namespace app
