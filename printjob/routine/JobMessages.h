#pragma once
// The message pairs with which the job routine refuses a job (Chinese first, English second).
struct JobMessage {
    const char* chinese;
    const char* english;
};

namespace jobmsg {
inline constexpr JobMessage kPrintWidth{"打印宽度超过介质宽度!", "Print width exceeds media width!"};
inline constexpr JobMessage kInkLow{"缺墨,请检查墨水!", "Insufficient ink, please check the ink!"};
inline constexpr JobMessage kWfmCrc{"Wfm波形错误，请重新升级波形!", "Waveform error, please restart the board!"};
inline constexpr JobMessage kWaveCs{"波形错误CS，打印取消!", "Waveform error, printing is cancelled!"};
inline constexpr JobMessage kWaveReadBack{"波形错误，请重新升级波形!", "Waveform error, please restart the board!"};
inline constexpr JobMessage kWaveEdit{"波形编辑,打印取消!", "Waveform edit, print cancel!"};
inline constexpr JobMessage kHeadCount{"打印机喷头数量大于头板喷头数量,打印取消!",
                                       "The number of printer nozzles is greater than the number of head nozzles,print canceled!"};
inline constexpr JobMessage kFibre{"光纤连接异常,打印取消!", "The fiber connection is abnormal and the print is canceled!"};
inline constexpr JobMessage kNetwork{"网络连接失败!", "Network connection failed!"};
inline constexpr JobMessage kPendulum{"储纸摆杆超限位,请检查!", "Storage pendulum rod out of limit, please check!"};
inline constexpr JobMessage kNoPaper{" 请检查纸张,缺纸停止打印！", "Please check the paper, out of paper to stop printing!"};
inline constexpr JobMessage kAccDistance{"加速距离超过打印原点!", "Acceleration distance exceeds print origin!"};
inline constexpr JobMessage kPrintError{"打印错误", "Print error!"};
inline constexpr JobMessage kColours{"颜色数不匹配,不能小于4!",
                                     "The number of colors does not match and cannot be less than 4!"};
inline constexpr JobMessage kResolution{"分辨率不匹配!", "Resolution does not match!"};
inline constexpr JobMessage kResolutionFinal{"分辨率不匹配!", "The resolution does not match!"};
// The engine cannot take the job: no engine job, or a feather mode or pass count outside its ranges.
inline constexpr JobMessage kEngineOpen{"打印数据引擎无法打开,打印取消!", "The print data engine cannot be opened, print canceled!"};
inline constexpr JobMessage kEngineRange{"羽化模式或Pass数超出范围,打印取消!",
                                         "Feather mode or pass count out of range, print canceled!"};
// The step distance gives no feed a pass command can carry: not positive (a blank EEPROM reads
// -0.0001 mm), or so small that a feed of a metre overflows the command's pulse field.
inline constexpr JobMessage kStepDistance{"步进距离设置错误,打印取消!",
                                          "The step distance setting is invalid, print canceled!"};
// The engine ended without the job's next pass: its data ended short, or its pass blocks could not
// be had.
inline constexpr JobMessage kPassData{"打印数据不完整或内存不足,打印取消!",
                                      "The print data is incomplete or memory is insufficient, print canceled!"};
// The job file holds fewer rows than its header declares (cut short while copied or received).
inline constexpr JobMessage kPrnDataShort{"PRN文件数据不完整,请重新RIP替换该文件!",
                                          "The PRN file's data is incomplete, please re-RIP to replace the file!"};
}  // namespace jobmsg
