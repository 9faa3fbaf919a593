// ratiowise.exe: the native Windows program. One main window; closing it ends the program.
#include "win/MainForm.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*arguments*/,
                    int showCommand) {
    // The common controls of version 6 (the manifest asks for them), and an apartment for the
    // file dialog and the imaging component.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    int status = 1;
    {
        TfrmMain window(instance);
        if (window.Handle != nullptr) {
            window.Show(showCommand);
            MSG message;
            BOOL got;
            while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
                if (!window.PreTranslateMessage(message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            status = got == -1 ? 1 : static_cast<int>(message.wParam);
        }
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return status;
}
