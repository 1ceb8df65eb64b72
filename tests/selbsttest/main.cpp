// Test entry for the self-test harness: its input goes into real widgets.
#include <QApplication>

#include "Testeinstieg.h"

int main(int argc, char** argv) { return testeinstieg<QApplication>(argc, argv); }
