// mainwindowview: the main window against simulated boards in process.
//   mainwindowview [--boards N] [--lang en|cn] [--dir FOLDER] [--seconds S]
// FOLDER is the program folder ("board.txt" is written there with N); the tool's own folder
// when not given. On a desktop, or under xvfb-run; S closes the window after S seconds.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mainwindowview/MainWindowView.h"

int main(int argc, char** argv)
{
    MainWindowViewOptions options;
    std::string error;
    if (!ParseMainWindowViewOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "mainwindowview: %s\nusage: mainwindowview [--boards N] [--lang en|cn] [--dir FOLDER] "
                             "[--seconds S]\n",
                     error.c_str());
        return 2;
    }
    MainWindowView view(options);
    if (!view.Open(error)) {
        std::fprintf(stderr, "mainwindowview: %s\n", error.c_str());
        return 1;
    }
    view.Run();
    return 0;
}
