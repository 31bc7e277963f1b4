// Times the question put to the window manager before the control window is first shown: how
// long the start waits for the frame it will get. Each try is a fresh window with the control
// window's flags; prints the median and the slowest of RUNS tries, in microseconds, and the
// frame that came back.
//
//   pinlets-frameextents-bench [RUNS]
#include "platform/x11/frameextents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
    std::vector<qint64> times;
    QMargins frame;
    for (int i = 0; i < runs; ++i) {
        auto window = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        window->resize(231, 196);
        window->winId();
        QElapsedTimer timer;
        timer.start();
        frame = FrameExtents::beforeFirstShow(window.get());
        times.push_back(timer.nsecsElapsed() / 1000);
    }
    std::sort(times.begin(), times.end());
    std::printf("frame_wait_median_us=%lld frame_wait_max_us=%lld frame=%d,%d,%d,%d\n",
                static_cast<long long>(times[times.size() / 2]), static_cast<long long>(times.back()),
                frame.left(), frame.top(), frame.right(), frame.bottom());
    return 0;
}
