#pragma once
// The contract of every video effect. The engine makes each effect once,
// calls `aktivieren` before the first frame of a chain and after a time jump,
// and `rendern` once per frame with a fresh EffektSchritt, all on the one
// thread that renders (the effect worker's); an effect needs no lock for its
// own state unless it hands work to another thread.
//
// `shader()` is a property of the type: it returns the same Shadertext
// object for every instance (a function-local static), and the engine
// compiles it once per type, under the name of the type's first instance.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Shadereinstieg.h"

class EffektSchritt;

using EffektOptionen = std::map<std::string, std::vector<std::string>>;

class NativerEffekt {
public:
    virtual ~NativerEffekt() = default;
    // The registry key, unique; shown in the menu unless renamed.
    virtual std::string name() const = 0;
    // The effect-menu group.
    virtual std::string kategorie() const = 0;
    // The type's kernel entries; empty when it has none.
    virtual const Shadertext& shader() const = 0;
    // Encodes this frame: reads s.eingang (never writes it), writes every pixel of s.ziel.
    virtual void rendern(EffektSchritt& s) = 0;
    // Resets what the effect carries from frame to frame.
    virtual void aktivieren() = 0;
    // Option key -> allowed values; the first value is the default.
    virtual EffektOptionen optionen() const = 0;
    // Applies one option value (the engine passes changed values only).
    virtual void option(const std::string& schluessel, const std::string& wert) = 0;
    // True when the effect reads the engine's 3 x 3 cell index.
    virtual bool nutztZellen() const = 0;
};

using Effektfabrik = std::function<std::unique_ptr<NativerEffekt>()>;
using Effektliste = std::vector<Effektfabrik>;

// Adds a factory for effect type T (made with its default constructor).
template <class T>
void effektAnmelden(Effektliste& liste) {
    liste.push_back([] { return std::make_unique<T>(); });
}

// The trivial half of the contract for an effect with a fixed name and
// group, no options, nothing to reset and no use of the cell index; the
// effect overrides what it does differently.
class EinfacherEffekt : public NativerEffekt {
public:
    EinfacherEffekt(std::string name, std::string kategorie)
        : name_(std::move(name)), kategorie_(std::move(kategorie)) {}
    std::string name() const override { return name_; }
    std::string kategorie() const override { return kategorie_; }
    void aktivieren() override {}
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

private:
    std::string name_;
    std::string kategorie_;
};
