#pragma once
// A turntable for assistive technology: one button without children whose
// texts and named actions come from its tile. `Kachel` gives
// `zugangsAktionen()` (the named actions, in order) and `zugangsAktion(n)`
// (0: the plain press, 1 … the named ones); `text` gives the texts it
// knows, an empty string leaves the widget's own. The tile may go first:
// then the button has no actions and the widget's own texts.
//
// Main thread only, like the widgets it speaks for.

#include <QAccessibleWidget>
#include <QPointer>
#include <QStringList>

template <class Kachel>
class Knopfzugang : public QAccessibleWidget {
public:
    using Text = QString (*)(const Kachel& kachel, QAccessible::Text art);

    Knopfzugang(QWidget* widget, Kachel* kachel, Text text)
        : QAccessibleWidget(widget, QAccessible::Button), kachel_(kachel), text_(text) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text art) const override {
        if (kachel_)
            if (QString t = text_(*kachel_, art); !t.isEmpty()) return t;
        return QAccessibleWidget::text(art);
    }

    QStringList actionNames() const override {
        if (!kachel_) return {};
        return QStringList{pressAction()} + kachel_->zugangsAktionen();
    }
    QString localizedActionName(const QString& name) const override { return name; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& name) override {
        if (!kachel_) return;
        const int i = static_cast<int>(actionNames().indexOf(name));
        if (i >= 0) kachel_->zugangsAktion(i);
    }

private:
    QPointer<Kachel> kachel_;
    Text text_;
};
