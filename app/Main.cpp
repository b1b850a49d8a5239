// The program's process entry.
#include "framework/Gdi.h"
#include "framework/WinApp.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    // The program takes no command line.
    return AfxWinMain(AfxGetInstanceHandle(), nullptr, const_cast<char*>(""), 0);
}
