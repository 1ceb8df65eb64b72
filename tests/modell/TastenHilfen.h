#pragma once
// The key and mouse monitors installed on a started model with the
// introduction showing, and synthetic key presses and mouse clicks sent
// through the application's filters. Shared by the model's and the views'
// key tests.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include <map>
#include <memory>
#include <string>

#include "ModellHilfen.h"

class Monitore : public ::testing::Test {
protected:
    void SetUp() override {
        modell::einstellungenLeeren();
        a = std::make_unique<modell::Aufbau>(48000.0, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}, {"VINDORA_EINFUEHRUNG", "1"}});
        a->m->einfuehrungAnsichtSetzen(true);  // as the main view will, when it shows the card
        a->starten();
        a->m->tastenInstallieren();
    }
    void TearDown() override {
        a.reset();
        modell::einstellungenLeeren();
    }
    bool taste(int k, const QString& text, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mod, text);
        return QCoreApplication::sendEvent(&ziel, &e);  // true: the model consumed it
    }
    void maus(Qt::MouseButton knopf, QPointF wo, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QMouseEvent e(QEvent::MouseButtonPress, wo, wo, wo, knopf, knopf, mod);
        QCoreApplication::sendEvent(&ziel, &e);
    }
    QObject ziel;
    std::unique_ptr<modell::Aufbau> a;
};
