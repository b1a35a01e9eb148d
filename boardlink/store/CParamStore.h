#pragma once
// The parameter store of the main window: typed read access to the machine settings that live in
// the boards' EEPROM and, while the program runs, in the message "EEPROM设置" of the message set;
// the printer-type table of "printerdef.txt" with the channel names of "sp.txt"; the switches of
// the small files beside the program; the material list, the VSD tables, the board list, the head
// and head-group counts and the print settings of the current job.
//
// Every value read goes through GetValue or GetMessageValue, under the store lock (recursive). No
// value is cached: a getter always reflects the latest Decode::setValue. Blank EEPROM cells (255,
// 65535, 4294967295) map to the defaults each getter states; NaN or infinite values, unknown
// message names and unknown keys read as 0. Counters and flags are atomics read without the lock.
//
// The getters are split by theme over CParamStore*.cpp.
//
// Choices where the machine data leave room:
// - "sp.txt" names replace "SP1", "SP2", ... each in one left-to-right pass, so a name holding its
//   own placeholder is put in once ("SP11" still becomes the first name followed by "1").
// - An "8C4G" entry is rebuilt only when it has at least four channel names.
// - Every model has at least one head per group and one group (no division by zero, no endless
//   range list); an interleave mode below 1 keeps the heads in order.
// - The current print settings read 0 until LoadCurrentPrintSettings fills them.
// - The VSD table by position is keyed by entry (0 = first entry of the file), not by file line.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "boardlink/store/MessageSet.h"
#include "common/CriticalSection.h"
#include "platform/os/WideString.h"

class Cwinpcap;
class Decode;
struct _Message;

class CParamStore {
public:
    static constexpr const char* kSettingsMessage = "EEPROM设置";
    static constexpr int kHeadTableSize = 128;

    // Reads the files beside the program (all optional) and the material list.
    CParamStore();
    CParamStore(const CParamStore&) = delete;
    CParamStore& operator=(const CParamStore&) = delete;

    // ---- binding (before any value access)
    void SetCodec(const ::MessageMap* messages, Decode* codec);
    void SetBoardList(const std::vector<Cwinpcap*>& boards);
    void LoadMaterialList();
    // Entries of the material list; true when every board of the list has its link up.
    size_t GetMaterialCount();
    // The media names of the list, in order (CParamStoreMaterialNames.cpp).
    std::vector<std::string> GetMaterialNames();
    bool AreAllBoardsConnected();

    // ---- value access
    _Message* FindMessage(const std::string& name) const;
    double GetValue(const std::string& key, const std::string& messageName = kSettingsMessage);
    double GetMessageValue(const std::string& key, _Message* msg);

    // ---- printer type
    std::string GetPrinterTypeString();
    void ResetPrinterTypeCache();
    bool IsPrinterType12C();
    bool IsPrinterType6C();
    bool IsPrinterType8C1G();
    bool IsPrinterType8C4G();
    bool IsPrinterType8C();
    bool IsPrinterTypeLMM();
    bool IsPrinterTypeDai();
    bool IsFactoryTest();
    bool IsPrinterType6H3GFan();
    bool IsPrinterType8H4GFan();
    bool IsPrinterTypeFluid();
    bool IsPrinterTypeI3200_4H4G8C();
    bool IsPrinterTypeHd();
    bool IsPrinterType3H3G6C();  // looks at the entry as read without building it
    bool HasEightSpChannels();
    unsigned GetColorCount();
    int GetModelHeadCount();
    // Copy of the channel names; "Y", "M", "C", "K" when the entry gave none.
    std::vector<WString> GetColorNames();

    // ---- counts and switches
    int GetGroupCount() const { return groupCount_.load(); }
    unsigned GetHeadsPerGroup() const { return static_cast<unsigned>(headsPerGroup_.load()); }
    int GetTotalHeadCount() const { return totalHeadCount_.load(); }
    int GetWorkHeadCount() const { return workHeadCount_.load(); }
    int GetFirstHeadIndex() const { return firstHead_.load(); }
    bool IsMultiBoard() const { return multiBoard_; }
    bool IsSingleEepromMode();
    bool HasScraper() const { return hasScraper_.load(); }
    bool HasKeyboardPanel() const { return keyboardPanel_; }
    int GetHeadBoardType();
    void SetTestPrintMode(bool on) { testPrintMode_ = on; }
    bool IsTestPrintMode() const { return testPrintMode_.load(); }
    void SetCalibrationPrint(bool on) { calibrationPrint_ = on; }
    bool IsCalibrationPrint() const { return calibrationPrint_.load(); }
    void SetInterleaveMode(int mode) { interleaveMode_ = mode; }
    // Fills the head order table from the working head count and the interleave mode.
    const uint8_t* GetHeadInterleaveTable();
    // "bool_continue_print.txt" reads 1; read on every call.
    bool IsContinuePrint() const;
    // "PASSDISPLAY.txt" is exactly "1"; read on every call.
    bool IsPassDisplayEnabled() const;

    // ---- small accessors (CParamStoreAccessors.cpp)
    // Copy of the VSD table by name.
    std::map<std::string, std::vector<double>> GetVsdMap();
    // "marknew.txt" held any text.
    bool HasColorStripText() const { return !colorStripText_.empty(); }
    // Counts the heads of all boards (the stored total), then true.
    bool GetFullFlag();
    bool GetSupportJointSupply() const { return false; }
    // The data socket map in head order: entry i is entry t[i] of the map, t the head order table.
    // An entry whose order index lies past the map (more working heads than map entries), or past
    // the 128 places of the table, keeps the map's own entry i.
    std::vector<int32_t> GetDataSocketMapInHeadOrder();
    // 30 mm in encoder dots.
    double Get30MmInXDots();
    double GetAccDistanceAlias() { return GetAccDistance(); }

    // ---- head boards (CParamStoreHeadBoard.cpp)
    struct HeadTableEntry {
        uint8_t boardHeadCount, firstHead, boardIndex, headOnBoard;
    };
    static constexpr double kHeadBoardVersionWaitSeconds = 3.0;
    uint8_t CanUpgradeWaveforms();
    int CountHeads();
    std::vector<int> GetHeadCounts();
    std::vector<HeadTableEntry> BuildHeadTable();
    // 0 when the board list is empty or board 0 reports no version within the wait (no store lock
    // held while waiting).
    uint16_t WaitHeadBoardVersion(double maxSeconds = kHeadBoardVersionWaitSeconds);
    // The boards (indices) whose head board has reported no version within the wait; until it
    // has, a board's head count is a guess (no store lock held while waiting).
    std::vector<int> WaitHeadBoardReports(double maxSeconds = kHeadBoardVersionWaitSeconds);
    std::string FormatHeadBoardVersionA();
    WString FormatHeadBoardVersion();
    bool IsNewHeadBoardVersion();
    std::string GetUserIdTextA();
    WString GetUserIdText();
    void DetectScraper();
    int GetTargetTemperature();
    bool IsTwoHead() const { return twoHead_.load(); }

    // ---- VSD tables (loaded by the VSD table reader)
    struct VsdEntry {
        std::string name;
        std::vector<double> numbers;
    };
    // Replaces both tables with the entries in file order; the by-position table is keyed by the
    // entry's position (0 = first entry), so the settings' VSD index always names an entry.
    void StoreVsdEntries(const std::vector<VsdEntry>& entries);
    int GetVsdEntryCount();
    // Name at that position in name order; empty past the last entry.
    std::string GetVsdNameAt(int position);
    std::string GetAuxText();

    // ---- machine table files (CParamStoreTables.cpp)
    int LoadVsdTable();  // 0 user table read, -1 otherwise
    double GetVsdValue(std::string name);  // number 0 of the entry, -1 when absent
    double GetCurrentVsdValue();
    double GetXPrintSpeedHz();
    std::string GetVsdName();
    int FindVsdIndex(const std::string& name);
    WString GetVsdPathText();
    std::string GetVsdFilePath();
    std::vector<int32_t> GetDataSocketMap();
    int GetDataSocketMapEntry(int i);
    std::vector<int32_t> LoadColorIndex();
    bool GetWarnLight(int code = 10010);
    void SetParam(const std::string& name, double value, std::vector<std::string>& changes,
                  const std::string& messageName = kSettingsMessage);
    double GetTwoWayAdjust(int index);  // read by the toolbar

    // ---- automatic defaults of blank settings and sensor options (CParamStoreAutoDefaults.cpp)
    std::vector<std::string> DefaultAutoCleanSettings();
    std::vector<std::string> DefaultAutoWetSettings();
    void ClearBadGrilleSpacing(std::vector<std::string>& changes);
    double GetYLackPaper();  // 255 (blank) gives 0: no paper sensor
    bool IsColorStripNotOverlap();

    // ---- current print settings
    void LoadCurrentPrintSettings(const std::string& vsdName);
    int GetCurrentVsdIndex() const { return currentVsdIndex_.load(); }
    int GetCurrentSpeedLevel() const { return currentSpeedLevel_.load(); }
    int GetCurrentMaterialIndex() const { return currentMaterialIndex_.load(); }
    double GetCurrentStepFineTune() const { return currentFineTune_.load(); }
    double GetCurrentTrim() const { return currentTrim_.load(); }
    std::string GetCurrentVsdName();
    bool GetCurrentCompensateAdvanced() const { return compensateAdvanced_.load(); }

    // ---- print-job settings
    int GetPrintPass();
    int GetPrintSpeed();
    int GetCalibrationPrintSpeed();
    int GetCachePassCount();
    uint16_t GetRipPrintCache();
    int GetSendDataFrameCount();
    int GetPassWait();
    bool GetMirrorX();
    int GetPrintSignalOut();
    int GetNozzlesColCount();
    double GetFeatherOption();
    int GetFeatherType();
    int GetFatherType();
    int GetFatherTypeIndex();
    double GetCustomFeatherPercent();
    double GetFeatherWidth();
    double GetInkBarMode();
    double GetInkBarOffset();
    double GetInkBarWidth();
    double GetInkBarPersent();
    int GetInkBarOverlap();
    double GetCheckBarMode();
    double GetCheckBarOffset();
    double GetCheckBarWidth();
    bool GetColorStripLength();
    bool GetColorStripStep();
    double GetEndJobSpace();
    double GetYJobSpace();
    int GetYJobSpaceRaw();
    bool GetEndStep();
    bool GetPrintedPose();
    bool GetPaperReady();
    int GetSkipBlankX();
    int GetSkipBlankY();
    int GetPrintMaterialType();
    int GetCalibrationMaterialType();
    double GetPrintVsd();
    int GetPrintVsdIndex();
    double GetPrintVsdConfig();
    double GetAdjustedTwoWay();
    double GetAdjustedTwoWayForSpeed();
    int GetTwowayColor();
    double GetHorCalibration(const std::string& suffix, int n);
    // Row offset lists of the working heads (8 per head each; first values 0-3 of every head,
    // then 4-7): listA of direction 0, listB of direction 1. Plain: head position p is group
    // p / 16, head p % 16; interleaved: both from entry p of the head interleave table.
    void GetHorCalibrationLists(double* listA, double* listB, int32_t headCount, std::vector<int32_t> workingHeads);
    void GetHorCalibrationListsInterleaved(double* listA, double* listB, int32_t headCount,
                                           std::vector<int32_t> workingHeads);
    uint16_t Get2PassMode();  // 1 when "m_2pass_mode" is 1
    int GetPrinterPointType();
    int GetCalibrationDotCode();
    bool GetCompensateAdvancedMode();
    int GetCompensateAdvancedModeColor();
    int GetPrinterCount();
    // Pattern settings with their defaults for blank or out-of-range values (CParamStorePatterns.cpp).
    double GetHorCalibrationNumber();
    uint32_t GetHorColor();          // ARGB of "K", "C", "M", "Y" (0..3), else black
    uint32_t GetStepPatternColor();
    double GetVerticalNumber();
    double GetPrinterTestNozzleCount();  // a divisor of 400
    double GetPrinterTestWidth();        // mm
    // The nozzle check width in mm that a stored "m_printer_test_width" gives (1 to 254, else 50).
    static double PrinterTestWidthMm(double stored);
    bool IsPrinterTestEnabled();         // "m_printer_test.txt" holds 1

    // ---- resolution, geometry and motion
    double GetXResolution();
    double GetXPrintResolution();
    int GetXPrintResolutionIndex();
    double GetXOrigin();
    double GetXOriginDots();
    double GetXDeviation();
    double GetXDeviationDots();
    double GetTerminalPosition();
    double GetTerminalPositionMm();
    double GetOriginPosition();
    double GetMaterialWidth();
    double GetYTestPaper();
    double GetSenserPrinterLength();
    int GetMoveBeforePrint();
    double GetAccDistance();
    double GetManualStepSpeed();
    double GetSpeedY();
    uint32_t GetYSleep();
    double GetPalletHeight();
    double GetScrapeSpeed();
    double GetScrapePose(int n);
    double GetSparyXMoveN();
    double GetIsUseMMotor();
    double GetXOriginLockingElectromagnet();

    // ---- step calibration
    double GetStepPulseCount() const { return 20000.0; }
    std::string MakeStepNozzleNumberKey(int k) const;
    int GetStepNozzleNumber(int k);
    double ReadStepFineTune(int a, int b);
    double GetStepFineTune(int a);
    std::string GetStepFineTuneKey();
    double GetSelectedKeyValue();
    double GetStepCalibrationPass();
    int GetStepCalibrationPassCount();
    double GetTrim(int m);
    double GetActiveTrim();
    double GetStepCalibrationWidth();
    int GetStepColor();

    // ---- cleaning, spray, moisturising, sensors and options
    bool GetAutoCleanMode();
    bool GetAutoBeforeClean();
    bool GetAutoClean();
    bool GetAutoPrintClean();
    int GetAutoCleanPassSpan();
    bool IsSingleCleanComponent();
    bool IsM1NotSuck();
    bool GetAutoSpay();
    double GetAutoSpayCount();
    double GetAutoSpayFrequency();
    double GetAutoSpayMoveN();
    double GetAutoSprayTime();
    int GetAutoWetType();
    int64_t GetAutoWetSuckBefore();
    // Moisturising (CParamStoreAutoWet.cpp): period of type 1 within 60..3600 s, raise distance,
    // pause after a spray, strength (0 gives 0.00001), suction span and time (above 10 in
    // magnitude gives 1), the fixed spray level 6, the print-time spray interval (1..5, else 1).
    double GetOrginSparyWetTimeout();
    int GetAutoWetSprayMn();
    int GetAutoWetSpraySpan();
    double GetAutoWetSprayStrength();
    int GetAutoWetInkSuckSpan();
    int GetAutoWetInkSuckTime();
    int GetAutoWetSprayFrequency() const { return 6; }
    double GetAutoSpraySpan();
    // auto_wet_type 0 in the running program only: the change is not queued for the boards.
    void ClearAutoWetType();
    std::string GetInkSensorName(int i);
    int GetInkSensorType(int i);
    bool IsDoubleInkBar();
    bool GetCombinedSupplyAlarmLamp();
    bool GetWasteInkAlarmLamp();
    int GetExsitCoverSensor();
    bool HasBoardError();
    bool HasHeating();
    int GetTemperatureMax();
    int GetTemperatureMin();
    bool IsV5();
    bool IsPreventWaveformLoss();
    int GetWaveType();
    // 4 when "m_header_board_voltage_count" is 1, else 1 (CParamStoreVoltage.cpp).
    double GetVoltageCountPerHead();

    // ---- head groups, overlaps, grille spacing and ink sequences
    double GetGroupSpacingOffset();
    int GetOverlapOffset();
    int GetOverlapType();
    int GetGroupOverlap(int n);
    double GetOverlapLeft(int n);
    double GetOverlapRight(int n);
    double GetOverlapT(int s);
    double GetGrilleSpaceLeft(int head, int set);
    double GetGrilleSpaceRight(int head, int set);
    double GetHeadGrilleSpaceLeft(int head);
    double GetHeadGrilleSpaceRight(int head);
    int MapNozzleAcrossGroups(int n);
    void GetGrilleSpacing(double* right, double* left, int count);
    void GetGrilleSpacingInHeadOrder(double* right, double* left, int count);
    void GetInkSequence(int8_t* buffer, int h);
    void GetInkSequenceInHeadOrder(int8_t* buffer, int h);
    void GetInkSequenceTwice(int8_t* buffer, int h);
    void GetInkSequenceForGroup(int8_t* buffer, int h, int g);
    void GetGroupInkSequenceHalves(int8_t* buffer, int h, int g);
    void GetInkSequenceByGroup(int8_t* buffer, int h, int g);
    // The board memory holds the ink sequence of 32 heads (128 rows). A row past them has no entry
    // and reads as a blank one: row r of a head prints channel r, by every filler above.

    // ---- work-printer range and head groups
    void LoadPrinterSelectMode();
    void UpdateHeadGroups();
    void UpdateHeadGroupsForWorkRange();
    void BuildWorkPrinterChoices();
    int ApplyWorkPrinter();
    WString GetWorkPrinterText();
    std::vector<std::string> GetWorkPrinterChoices();
    int GetWorkPrinterSelection() const { return workPrinterSelection_.load(); }

    // Conversions of the getter convention.
    static int ToInt(double v);               // toward zero; out of range gives INT32_MIN
    static uint32_t ToUnsigned(double v) { return static_cast<uint32_t>(ToInt(v)); }
    static uint32_t ToUint32Wrapped(double v);  // toward zero, low 32 bits (-1 and 4294967295 alike)
    static int EvenTowardZero(int v) { return v - v % 2; }

private:
    double Setting(const std::string& key) { return GetValue(key, kSettingsMessage); }
    bool SettingIsOne(const std::string& key) { return Setting(key) == 1.0; }
    bool SettingTruncIsOne(const std::string& key) { return ToInt(Setting(key)) == 1; }
    double FieldUpperLimit(const std::string& key);
    std::string EntryAsRead();
    int HeadsPerGroupOfModel();
    void FillInkSequence(int8_t* buffer, int count, bool blankToRow, const uint8_t* order);
    int8_t InkSequenceEntry(int index);
    // The settings message defines the field (a missing one reads as 0 through Setting).
    bool HasSetting(const std::string& key);
    static std::string FileText(const std::string& name);

    // Message set (not owned).
    const ::MessageMap* messages_ = nullptr;
    Decode* codec_ = nullptr;

    // VSD tables (under the lock).
    std::map<std::string, std::vector<double>> vsdByName_;
    std::map<int32_t, std::vector<double>> vsdByPosition_;
    WString vsdText_;
    std::string vsdPath_;
    std::string vsdNames_;

    std::vector<WString> colorNames_;  // under the lock
    bool singleEeprom_ = false;        // set at construction only
    std::string colorStripText_;
    bool multiBoard_ = false;

    std::atomic<int32_t> workPrinterSelection_{0};
    std::atomic<int32_t> workHeadCount_{0};
    std::atomic<int32_t> firstHead_{0};
    std::atomic<int32_t> groupCount_{1};
    std::atomic<int32_t> headsPerGroup_{0};
    WString workPrinterText_;  // under the lock

    std::atomic<bool> hasScraper_{true};
    std::array<uint8_t, kHeadTableSize> headTable_{};
    std::atomic<int32_t> interleaveMode_{2};
    std::atomic<bool> testPrintMode_{false};
    bool keyboardPanel_ = false;
    std::atomic<bool> calibrationPrint_{false};

    // Printer-type tables and the selected entry (under the lock).
    std::string typeTable_;        // with the SP names put in
    std::string typeTableAsRead_;  // as "printerdef.txt" holds it
    std::vector<std::string> materials_;
    std::string entryCache_;
    std::vector<std::string> entryFields_;
    std::vector<std::string> workPrinterChoices_;
    std::string entryAsRead_;
    std::atomic<int32_t> modelHeadCount_{2};
    std::atomic<int32_t> totalHeadCount_{0};
    std::atomic<bool> twoHead_{false};
    std::vector<Cwinpcap*> boards_;  // under the lock

    // Current print settings.
    std::atomic<int32_t> currentSpeedLevel_{0};
    std::atomic<int32_t> currentResolutionIndex_{0};
    std::atomic<int32_t> currentVsdIndex_{0};
    std::atomic<int32_t> currentMaterialIndex_{0};
    std::atomic<double> currentFineTune_{0.0};
    std::atomic<double> currentTrim_{0.0};
    std::string currentVsdName_;  // under the lock
    std::atomic<bool> compensateAdvanced_{false};
    std::string currentFineTuneKey_ = "m_step_fine_turn00";  // under the lock

    mutable CriticalSection lock_;

    std::atomic<int32_t> warnPauseTimeout_{0};
    std::atomic<int32_t> warnSpan_{0};
};
