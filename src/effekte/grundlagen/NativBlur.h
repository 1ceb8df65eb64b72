#pragma once
// "Blur": a separable 15-tap Gaussian (sigma 2.6), horizontal then vertical.

#include "NativerEffekt.h"
#include "Textur.h"

class NativBlur : public NativerEffekt {
public:
    std::string name() const override { return "Blur"; }
    std::string kategorie() const override { return "Grundlagen"; }
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override {}
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

private:
    Textur mitte_;  // the horizontally blurred picture
};
