#pragma once
// What kind of board the simulator plays.
#include <cstdint>
#include <string>

struct BoardSimConfig {
    uint8_t boardByte = 0;            // byte 6 of its frames; frames to it carry it in byte 0
    uint8_t pcByte = 0x7B;            // until the first frame from the PC names another
    double statusInterval = 0.05;     // seconds between status frames; 0 sends none by itself
    uint16_t printerTypeAndCount = 1; // "打印返回": 1 is not a small-core variant
    uint8_t motionType = 9;
    uint16_t motionVersion = 0x0102;
    uint16_t mainBoardVersion = 0x0203;
    uint32_t headBoardId = 0x48420001;
    uint16_t headerType = 0x1008;     // eight heads, waveform writable
    uint16_t headerVersion = 0x9100;
    uint8_t headCount = 8;
    // Seconds on the board's clock before its head board is heard; until then the head-board
    // slot of the status frames is blank. Negative: never.
    double headBoardAfter = 0;
    uint16_t temperatureReading = 1000; // raw reading reported for every head
    uint16_t pulseWidth = 30;
    // "HB_crc_err" follows the CRC-32 of the EEPROM waveform region (word at 10232 against the
    // 1280 words from 10240); off: never set.
    bool headBoardCrc = false;
    uint8_t initStatus = 1;
    uint8_t connectStatus = 1;        // fibre link to the head board up
    bool waveformProtection = false;  // waveform areas need a lock frame before writes
    double sprayDuration = 1.0;       // seconds a flash spray is reported as running
    // Board-side durations (motor travel, a flash spray's run) pass this many times faster than
    // real time, for tests whose point is not the machine's pace; 1 is real time. Status frames,
    // reply delays and the print-data side keep real time: they are the link's timing.
    double timeScale = 1.0;
    uint8_t sourceByte7 = 0x34;       // second source byte of its frames (1: an address-kind-1 board)
    // Keep every fired band and pass command for the test to look at; the boardsim program counts
    // each band as it fires and lets it go.
    bool keepPrintHistory = true;
    std::string pcapPath;             // frames in and out; empty: BOARDSIM_PCAP_DIR or none
};
