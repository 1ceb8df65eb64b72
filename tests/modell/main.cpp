// Test entry for the model: no widgets, so a QGuiApplication.
#include <QGuiApplication>

#include "Testeinstieg.h"

int main(int argc, char** argv) { return testeinstieg<QGuiApplication>(argc, argv); }
