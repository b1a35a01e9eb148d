#pragma once
// The message pairs (Chinese first, English second) and log codes of the PRN conversion.

struct PrnMessagePair {
    const char* chinese;
    const char* english;
};

inline constexpr PrnMessagePair kPrnResolutionMismatch{"分辨率不匹配!", "Resolution does not match!"};
inline constexpr PrnMessagePair kPrnWidthExceedsMedia{"打印宽度超过介质宽度!", "Print width exceeds media width!"};
inline constexpr PrnMessagePair kPrnFileNotFound{"PRN文件沒有找到!", "PRN file not found!"};
inline constexpr PrnMessagePair kPrnNoPrintJob{"没有打印任务!", "No print job!"};
inline constexpr PrnMessagePair kPrnOpenFailed{"PRN文件打开失败！", "Failed open PRN file"};
inline constexpr PrnMessagePair kPrnFileDamaged{"PRN文件发生错误,请重新RIP替换该文件！",
                                                "An error occurred in the PRN file, please re-RIP to replace the file！"};

inline constexpr int kLogConversionPrinter = 3728;     // head groups and x print resolution
inline constexpr int kLogReadRetry = 19876;            // a short read of the job file is retried
inline constexpr const char kLogReadRetryText[] = "读取文件失败,文件重新打开!";
inline constexpr int kLogTwoThirdsEnd = 21202;
inline constexpr int kLogThirdEnd = 20272;
inline constexpr const char kLogXRatioEndText[] = "CEND";
inline constexpr int kLogYFactorStart = 1205;
inline constexpr int kLogTwelveChannelStart = 974;
inline constexpr const char kLogRowSpreadText[] = "GeneratePrnTempWWWWYMCK！";
