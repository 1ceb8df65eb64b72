// Test entry for the views.
#include <QApplication>

#include "Testeinstieg.h"

int main(int argc, char** argv) { return testeinstieg<QApplication>(argc, argv); }
