#pragma once
// An empty panel that holds the frame of a view that is not built yet, so the
// window shows its final arrangement. Only paints; takes no input.

#include <QWidget>

class Platzhalter : public QWidget {
    Q_OBJECT
public:
    // `name`: the object name (the accessibility identifier) of the view it
    // stands for.
    explicit Platzhalter(const QString& name, QWidget* eltern = nullptr);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};
