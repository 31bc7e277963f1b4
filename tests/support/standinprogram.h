#pragma once

#include "control/mainwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/scriptedprompter.h"

#include <optional>

// One run of the program in a fresh, empty notes folder, with its message boxes answered by
// script and its end recorded instead of leaving the test. A test puts the files an earlier
// run would have left, then opens the control window on them, as the program's start does.
// The window goes first when the run ends, then the stand-ins, then the folder.
class StandInProgram final
{
public:
    MainWindow &open()
    {
        m_window.emplace();
        return *m_window;
    }
    MainWindow &start()
    {
        open().show();
        return *m_window;
    }
    // Ends the window and its notes while the folder and the stand-ins stay for the checks.
    void close() { m_window.reset(); }

    WorkingFolder folder;
    ScriptedPrompter prompter;
    EndRecorder end;

private:
    std::optional<MainWindow> m_window;
};
