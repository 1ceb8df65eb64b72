// Must not compile: a Widgets header by its module path, where the model compiles.
#include <QtWidgets/qpushbutton.h>
