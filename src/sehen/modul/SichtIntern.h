#pragma once
// What the module's files share; nothing of it leaves the module.

#include <memory>
#include <vector>

#include "Sicht.h"

std::unique_ptr<Sicht::Netz> sichtNetzBauen(const Tflite::Modell& modell, std::vector<int>& eingang,
                                            std::vector<int>& ausgang);
std::unique_ptr<Sicht::Gesichter> sichtGesichter(const Sicht::Modul::GesichterWahl& wahl, Sicht::Modul::Melder melder);
std::optional<float> sichtGier(std::span<const Kopflage::Modellpunkt> modell, std::span<const Punkt> punkte, int breite,
                               int hoehe);
