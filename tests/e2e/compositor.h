// A Wayland compositor with Xwayland, nested in a private Xvfb through its X11 backend, so that
// XTest input on that Xvfb reaches the compositor as a real seat's input (keyboard focus, pointer
// focus and all), and the demo runs on its Xwayland as on a desktop. Or the same compositor
// without Xwayland, for native Wayland clients only.
#pragma once

#include "tests/e2e/x_session.h"  // first: gtest before Xlib's None

#include <memory>
#include <string>
#include <vector>

// Weston's desktop at the bottom-left of its output, as the seat's screen shows it: lit once the
// shell has drawn its background, dark again once weston has faded the screen.
bool westonDesktopLit(Display* seat);

// The compositors tested: weston, mutter, kwin, sway, cage.
class NestedCompositor {
public:
    // idleSeconds: weston's idle time before it fades the screen (0: never; weston only).
    // withXwayland false: no Xwayland at all (weston without --xwayland, sway with `xwayland
    // disable`, kwin without --xwayland, mutter with --no-x11; cage starts its Xwayland only
    // for an X client, and none comes).
    // outputScale: the output's scale as the compositor's own setting says it ("2", "1.5"; empty:
    // its default), sway's `output * scale` and kwin's --scale; an output of 2000x1500 at a scale
    // above 1.5, so that the demo's 960x720 window fits in device pixels.
    explicit NestedCompositor(const std::string& name, int idleSeconds = 0, bool withXwayland = true,
                              const std::string& outputScale = "");
    ~NestedCompositor();
    NestedCompositor(const NestedCompositor&) = delete;
    NestedCompositor& operator=(const NestedCompositor&) = delete;

    // Empty when this compositor can run here; else why not (the test is skipped with it).
    const std::string& unavailable() const { return unavailable_; }
    bool ready() const { return withXwayland_ ? xwayland_ != nullptr : nativeReady_; }
    std::string log() const;
    Display* seat() const { return outer_->display(); }
    // The output's size in device pixels (its window on the outer server, at the top-left).
    int outputWidth() const;
    int outputHeight() const;
    // Input goes in here, as a person's would.
    Display* xwayland() const { return xwayland_; }
    const std::string& xwaylandName() const { return xwaylandName_; }
    // What an X client of the session needs besides DISPLAY (mutter's Xwayland wants its own
    // XAUTHORITY), and the session bus where the compositor has one.
    std::vector<std::string> clientEnvironment() const;
    // What a native Wayland client of the session needs: XDG_RUNTIME_DIR and WAYLAND_DISPLAY (and
    // the session bus where the compositor has one).
    std::vector<std::string> waylandClientEnvironment() const;
    const std::string& waylandDisplay() const { return socket_; }
    // The pointer enters the compositor's window from outside and comes to rest at (x, y) of its
    // output: true once Xwayland has it there.
    bool enterAt(int x, int y);
    bool xwaylandHasPointerAt(int x, int y) const;
    // Whether Xwayland has the pointer at (x, y) of its screen now.
    // A native Wayland terminal (weston-terminal), which takes the keyboard focus.
    void startTerminal();
    bool startTerminalAndWaitUntilShown();
    // The same, and true once the compositor's output shows something new (its window).
    // A weston-terminal whose shell copies every byte typed into it to `file` (the terminal in raw
    // mode, so nothing waits for a line's end), shown as above.
    bool startRecordingTerminalAndWaitUntilShown(const std::string& file);
    void stopTerminal();
    bool terminalRunning();
    // Ends the compositor at once, as a crash would; xwayland() is null afterwards.
    void killCompositor();

private:
    bool linkOuterSocket();
    bool start(int idleSeconds);
    std::string waitForXwaylandName();
    void resizeCageOutput();
    std::string name_;
    bool withXwayland_ = true;
    std::string outputScale_;
    bool nativeReady_ = false;  // without Xwayland: the compositor listens on its socket
    std::string unavailable_;
    std::unique_ptr<XServer> outer_;
    std::string directory_;   // everything of this session: HOME, XDG folders, the runtime folder
    std::string tmp_;         // the folder that is the compositor's /tmp (wlroots: its own mount namespace)
    std::string runtime_;     // XDG_RUNTIME_DIR as seen from outside
    std::string socket_;      // WAYLAND_DISPLAY
    std::string xauthority_;
    std::string xwaylandName_;
    std::string hostDisplayLink_;      // wlroots: the host's socket file for its Xwayland, a link
    int hostDisplayReservation_ = -1;  // and that number's abstract socket, held
    std::unique_ptr<MessageBus> bus_;
    std::unique_ptr<Program> compositor_;
    std::unique_ptr<Program> terminal_;
    std::vector<std::string> terminalArguments_;
    Display* xwayland_ = nullptr;
};
