// The floor for start-up time and memory: the least a Qt Widgets program with a window can do.
#include "bench/barewindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return runBareWindow();
}
