#pragma once
// Jogging and axis moves: the press-and-hold toolbar moves (X left and right, Y up and down), the
// one-click moves to the Y end and origin and the carriage home, the panel's X jog keys while a
// job stands paused, the hot-key Y move. Motion commands go to board 0 on the window's "参数设置"
// and "运动控制" under their locks. The jog flags are the machine state's atomics; the handlers
// run on whichever thread delivers the kit notification, the moves on threads of their own
// (joined when this object ends).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "operations/panel/PanelHost.h"

class Cwinpcap;
class Decode;
class MotionControl;
struct _Message;

// What the jogs need of the window beyond the panel's needs.
class JogHost : public PanelHost {
public:
    virtual MotionControl& Motion() = 0;
    virtual Decode* Codec() = 0;
    virtual _Message* MainMessage(const std::string& name) = 0;
    virtual Cwinpcap* MainBoard() = 0;
    // "参数设置" of the Y motor with this speed to every board.
    virtual void SendYMotorParameters(int speed) = 0;
    virtual double GetManualStepSpeed() = 0;
    virtual bool IsPrinterTypeDai() = 0;
    // A manual feed move of the feed switches runs.
    virtual bool IsManualFeedMoveActive() = 0;
    virtual void ShowMessage(const std::string& chinese, const std::string& english) = 0;
    virtual void EnableControl(const std::string& control) = 0;
    // Disables the toolbar except that button.
    virtual void DisableToolbarExcept(const std::string& control) = 0;
    virtual void ReturnCarriageToOrigin(bool stopMoisturising, bool confirmAtOrigin) = 0;
    virtual void ResetPeripheralOutputs() = 0;
};

class Jogging {
public:
    static constexpr int kCommandMoveUntilStopped = 4;
    static constexpr int kCommandYOrigin = 262;

    explicit Jogging(JogHost& host);
    ~Jogging();
    Jogging(const Jogging&) = delete;
    Jogging& operator=(const Jogging&) = delete;

    // "mousedown" and "mouseup" of the four move buttons; everything else is ignored.
    void OnJogButtonEvent(const std::string& sender, const std::string& type);
    // Thread bodies.
    void MoveLeftThread();
    void JogXThread();
    int CarriageHomeThread();
    int YEndThread();
    int YOriginThread();
    // Starts a body on a thread of its own.
    void StartThread(std::function<void()> body);
    // Waits for every thread started so far (the window's stop, while the links still run).
    void JoinThreads();

    void StartYMove(int direction);
    bool MoveYToEnd();
    bool MoveYToOrigin();
    bool MoveYReverse();
    void PanelJogKeys();
    void PanelJogRelease();
    bool IsYMoving();
    void HotkeyToggleYMove(int direction);

private:
    bool ManualFeedEngaged();
    bool XPressRefused(const std::string& control);
    // After an X release during a job: the paused job's buttons and the pause button.
    bool RestoreAfterXRelease();
    // The motion command on "运动控制" under its lock; false (with the send message) on failure.
    bool SendMotion(int command, int direction, int motor);
    void SendXJog();

    JogHost& host_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex threadsLock_;
    std::vector<Worker> threads_;  // finished ones are joined when the next starts
};
