/*
 * Opens and closes the program's one OpenGL window, keeping its handles in globals that other code
 * can use. Opening runs from class registration through window, device context, pixel format and
 * rendering context to the first projection and GL state; closing undoes this in reverse. A handle
 * is non-null only while its resource is held, which lets the same teardown serve both a normal
 * close and an opening that failed halfway. An open window has to be closed before the next
 * opening, because the class name can be registered only once at a time.
 */
#include "platform/window.h"

#include "platform/presentation.h"

HINSTANCE instanceHandle = nullptr;
HWND windowHandle = nullptr;
HDC deviceContext = nullptr;
HGLRC renderingContext = nullptr;

int32_t DisplayScale = 3;
// Both must hold the screen size before openScaledWindow runs: left at 0, a 960-pixel-wide window
// would get column -480.
int32_t screenWidth = 0;
int32_t screenHeight = 0;

static const char windowClassName[] = "OpenGL";
static const DWORD windowExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
static const DWORD windowSizingStyle = WS_POPUP;
static const DWORD windowCreationStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Filled once, by the first opening that gets past window creation, and kept for the whole run.
static PIXELFORMATDESCRIPTOR pixelFormatRequest;
static bool pixelFormatRequestFilled = false;

static void fillPixelFormatRequest(int colourBits) {
    pixelFormatRequest = PIXELFORMATDESCRIPTOR{};
    pixelFormatRequest.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormatRequest.nVersion = 1;
    pixelFormatRequest.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormatRequest.iPixelType = PFD_TYPE_RGBA;
    pixelFormatRequest.cColorBits = static_cast<BYTE>(colourBits);
    pixelFormatRequest.cDepthBits = 16;
    pixelFormatRequest.iLayerType = PFD_MAIN_PLANE;
    pixelFormatRequestFilled = true;
}

static void reportOpenFailure(const char* text) {
    MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONWARNING);
}

static void reportCloseFailure(const char* text) {
    MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

// Tears down what a failed opening took, then tells the user; the caller returns 0.
static int failOpening(const char* text) {
    // Works from any stage, since closeGlWindow skips handles that are still null.
    closeGlWindow();
    reportOpenFailure(text);
    return 0;
}

static ATOM registerWindowClass() {
    WNDCLASSA windowClass;
    // CS_OWNDC gives the window a private device context for its whole life, so the one fetched in
    // attachGlContext can be kept between frames with its pixel format.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    // Called before CreateWindowExA returns, while windowHandle is still null, so it has to rely
    // on its own window argument.
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instanceHandle;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = windowClassName;
    return RegisterClassA(&windowClass);
}

// The device context, its pixel format and a current rendering context; null text on success.
static const char* attachGlContext() {
    // Each handle goes into its global as soon as it is obtained, so that failOpening can release
    // it if a later step fails.
    deviceContext = GetDC(windowHandle);
    if (deviceContext == nullptr) {
        return "Can't Create A GL Device Context.";
    }
    const int format = ChoosePixelFormat(deviceContext, &pixelFormatRequest);
    if (format == 0) {
        return "Can't Find A Suitable PixelFormat.";
    }
    // Has to precede wglCreateContext, which builds the context for this format; a window's format
    // can be set only once.
    if (!SetPixelFormat(deviceContext, format, &pixelFormatRequest)) {
        return "Can't Set The PixelFormat.";
    }
    renderingContext = wglCreateContext(deviceContext);
    if (renderingContext == nullptr) {
        return "Can't Create A GL Rendering Context.";
    }
    if (!wglMakeCurrent(deviceContext, renderingContext)) {
        return "Can't Activate The GL Rendering Context.";
    }
    return nullptr;
}

int openGlWindow(const char* title, int width, int height, int column, int row, int colourBits) {
    RECT windowRect = {0, 0, width, height};
    instanceHandle = GetModuleHandleA(nullptr);
    if (registerWindowClass() == 0) {
        // Does not go through failOpening: nothing has been taken yet, and unregistering the class
        // would only add a second message.
        reportOpenFailure("Failed To Register The Window Class.");
        return 0;
    }
    AdjustWindowRectEx(&windowRect, windowSizingStyle, FALSE, windowExStyle);
    windowHandle = CreateWindowExA(windowExStyle, windowClassName, title, windowCreationStyle, column, row,
                                   windowRect.right - windowRect.left, windowRect.bottom - windowRect.top,
                                   nullptr, nullptr, instanceHandle, nullptr);
    if (windowHandle == nullptr) {
        return failOpening("Window Creation Error.");
    }
    // A later opening keeps the first request: after 16 colour bits, asking for 32 still requests
    // 16.
    if (!pixelFormatRequestFilled) {
        fillPixelFormatRequest(colourBits);
    }
    if (const char* failure = attachGlContext()) {
        return failOpening(failure);
    }
    ShowWindow(windowHandle, SW_SHOW);
    SetForegroundWindow(windowHandle);
    SetFocus(windowHandle);
    // Messages sent during creation set the view before the context was current: set it again.
    setupProjection(width, height);
    if (!setupGlState()) {
        return failOpening("Initialization Failed.");
    }
    return 1;
}

void closeGlWindow() {
    // The context before the device context, the device context before the window, the class last.
    if (renderingContext != nullptr) {
        // Failures here are reported but do not stop the teardown, and the handle is cleared
        // regardless, so no release is tried twice.
        if (!wglMakeCurrent(nullptr, nullptr)) {
            reportCloseFailure("Release Of DC And RC Failed.");
        }
        if (!wglDeleteContext(renderingContext)) {
            reportCloseFailure("Release Rendering Context Failed.");
        }
        renderingContext = nullptr;
    }
    if (deviceContext != nullptr) {
        if (!ReleaseDC(windowHandle, deviceContext)) {
            reportCloseFailure("Release Device Context Failed.");
        }
        deviceContext = nullptr;
    }
    if (windowHandle != nullptr) {
        if (!DestroyWindow(windowHandle)) {
            reportCloseFailure("Could Not Release hWnd.");
        }
        windowHandle = nullptr;
    }
    // Runs unconditionally and succeeds only once the class has no windows, hence after
    // DestroyWindow.
    if (!UnregisterClassA(windowClassName, instanceHandle)) {
        reportCloseFailure("Could Not Unregister Class.");
    }
}

// Centres a 320 by 240 picture enlarged by a whole factor: scale 3 on a 1920 by 1080 screen gives
// 960 by 720 at column 480, row 180.
void openScaledWindow(int scale) {
    DisplayScale = scale;
    const int width = 320 * DisplayScale;
    const int height = 240 * DisplayScale;
    const int column = screenWidth / 2 - width / 2;
    const int row = screenHeight / 2 - height / 2;
    openGlWindow("Tarnive", width, height, column, row, 16);
}
