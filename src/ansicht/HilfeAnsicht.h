#pragma once
// The help window's content: a scrolling reference of 34 points in five
// sections, each point a control, key or gesture and what it does. Texts
// that name keys are shown in Linux words. The list is built with the view
// and keeps nothing.
//
// Main thread only.

#include <QScrollArea>
#include <QString>

#include <utility>
#include <vector>

class HilfeAnsicht : public QScrollArea {
    Q_OBJECT
public:
    struct Punkt {
        QString was;
        QString wie;
    };
    using Abschnitt = std::pair<QString, std::vector<Punkt>>;

    explicit HilfeAnsicht(QWidget* eltern = nullptr);

    const std::vector<Abschnitt>& abschnitte() const { return abschnitte_; }
    static std::vector<Abschnitt> liste();

private:
    std::vector<Abschnitt> abschnitte_;
};
