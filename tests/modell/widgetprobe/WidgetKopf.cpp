// Must not compile: a Widgets header by its class name, where the model compiles.
#include <QWidget>
