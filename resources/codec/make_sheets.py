#!/usr/bin/env python3
"""Writes servercfg.xml and sheets.csv, the board message definitions, and the room table of the
settings image in LAYOUT.md.

The layouts are planned here once (field widths, addresses and frame positions); edit this
script and run it again rather than editing the generated files by hand:
    python3 resources/codec/make_sheets.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

HEADER = ("No,English name,Key,Name,Start,Bytes,Order,Coding,StartBit,Bits,SignByte,SignBit,Scale,"
          "Type,Unit,Assign,Default,Upper,Lower,Radix,Ann1,Ann2,Ann3,Ann4,Ann5,Ann6,Ann7,Ann8")

BE, LE = "高字节在前", "低字节在前"
RAW, TWOS, IEEE = "原码", "补码", "浮点"

UNSIGNED = {1: "UINT8", 2: "UINT16", 3: "UINT32", 4: "UINT32", 8: "UINT64"}
SIGNED = {1: "INT8", 2: "INT16", 4: "INT32", 8: "INT64"}


class F:
    """One field: a parameter row."""

    def __init__(self, key, cn, en, start, nbytes, kind="u", default="0", upper="0", lower="0",
                 unit="", scale="无", ann=None, order=BE, bit=None, bits=None, radix="十进制"):
        self.key, self.cn, self.en = key, cn, en
        self.start, self.nbytes, self.kind = start, nbytes, kind
        self.default, self.upper, self.lower = str(default), str(upper), str(lower)
        self.unit, self.scale, self.ann, self.order = unit, scale, ann or [], order
        self.bit, self.bits, self.radix = bit, bits, radix

    def row(self, n):
        k, nb = self.kind, self.nbytes
        reg = {1: 8, 2: 16, 3: 32, 4: 32}.get(nb, 64)
        start_bit = (reg - 8 * nb) if self.bit is None else self.bit
        bit_count = 8 * nb if self.bits is None else self.bits
        coding, dtype = RAW, UNSIGNED.get(nb, "UINT64")
        sign_byte = sign_bit = "无"
        if k == "i":
            coding, dtype = TWOS, SIGNED[nb]
        elif k == "s":  # scaled two's complement number
            coding, dtype = TWOS, "DOUBLE"
        elif k == "su":  # scaled unsigned number
            coding, dtype = RAW, "DOUBLE"
        elif k == "f":
            coding, dtype = IEEE, "FLOAT" if nb == 4 else "DOUBLE"
            start_bit, bit_count = 0, 8 * nb
        elif k == "sm":  # scaled magnitude with its sign in the top bit of the first byte
            coding, dtype = RAW, "DOUBLE"
            start_bit, bit_count = reg - 8 * nb, 8 * nb - 1
            sign_byte, sign_bit = str(self.start + 1), "7"
        elif k == "a":
            dtype, start_bit, bit_count = "ARRAY", 0, 8 * nb
        assert self.scale == "无" or k in ("s", "su", "sm"), self.key
        cells = [str(n), self.en, self.key, self.cn, str(self.start), str(nb), self.order, coding,
                 str(start_bit), str(bit_count), sign_byte, sign_bit, self.scale, dtype, self.unit, "是",
                 self.default, self.upper, self.lower, self.radix]
        cells += ["%s:%s" % a for a in self.ann]
        for c in cells:
            assert "," not in c, (self.key, c)
        return ",".join(cells)


def header_fields(size, ftype=1):
    """Length (12 bits) with the flag nibble, and the frame type, at bytes 12-15."""
    return [
        F("FrameLength", "帧长度", "frame length", 12, 2, bit=0, bits=12, default=size),
        F("FrameFlags", "帧标志", "frame flags", 12, 2, bit=12, bits=4),
        F("FrameType", "帧类型", "frame type", 14, 2, default=ftype),
    ]


def to_board(size, type_default, command_default, fields):
    """A PC-to-board command message: type at 20-23, command word at 24-27, parameters from 28."""
    out = [F("type", "类型", "message type", 20, 4, default=type_default),
           F("command", "命令", "command word", 24, 4, default=command_default)]
    return out + fields + header_fields(size)


MESSAGES = []  # (name, raw size, fields)


def msg(name, size, fields):
    MESSAGES.append((name, size, fields))


# ---------------------------------------------------------------- commands to the board
msg("开始打印", 88, to_board(88, 1, 258, [
    F("xdirection", "X方向", "x direction", 28, 4, ann=[(0, "反向"), (1, "正向")]),
    F("fireframecount", "喷头数", "heads fired", 32, 4, default=2),
    F("xfrequency", "X分频", "encoder dots per dot", 36, 4),
    F("startpose", "起始位置", "start position", 40, 4, unit="dot"),
    F("firefrequency", "点火频率", "firing frequency", 44, 4),
    F("ystep", "Y步进", "media feed", 48, 4, unit="pulse"),
    F("FireNO_1_pass", "点火列数", "columns fired", 52, 4),
    F("y_wait", "Y等待", "Y wait", 56, 4),
    F("ydirectiron", "Y方向", "y direction", 60, 4, default=1),
]))

# "打印指令" with type 1 and BandIndex 259 carries the peripheral drive word in FrameCount.
msg("打印指令", 88, [
    F("type", "类型", "message type", 20, 4, default=2),
    F("BandIndex", "带序号", "band index", 24, 4),
    F("FrameCount", "帧数", "frame count", 28, 4),
    F("checkn", "校验", "check kind", 32, 4, ann=[(0, "带后校验"), (1, "打印指令"), (2, "开始校验")]),
] + header_fields(88))

msg("运动控制", 88, to_board(88, 1, 0, [
    F("movedirection", "运动方向", "direction", 28, 4, ann=[(0, "反向"), (1, "正向")]),
    F("moven", "运动脉冲", "pulses", 32, 4, unit="pulse"),
    F("motorid", "电机号", "motor (1 X; 2 Y; 3 Z; 4 M4; 5 M5; 6 S2)", 36, 4),
    F("eepromaddr", "EEPROM地址", "EEPROM address", 40, 4),
    F("eepromdata", "EEPROM数据", "EEPROM data", 44, 4),
]))

msg("参数设置", 88, to_board(88, 1, 6, [
    F("maxspeed", "最大速度", "maximum speed", 28, 4, unit="Hz"),
    F("moven", "运动脉冲", "pulses", 32, 4, unit="pulse"),
    F("minspeed", "启动速度", "start speed", 36, 4, unit="Hz"),
    F("acctime", "加速时间", "acceleration time", 40, 4, kind="su", scale="0.001", unit="s"),
    F("motorid", "电机号", "motor (1 X; 2 Y; 3 Z; 4 M4; 5 M5; 6 S2)", 44, 4),
]))

msg("连续读取", 88, to_board(88, 1, 0, []))

msg("闪喷设置", 88, to_board(88, 1, 11, [
    F("m_print_span", "闪喷字", "spray word", 28, 4, radix="十六进制"),
    F("m_spray_count", "闪喷次数", "spray count", 32, 4),
    F("m_spray_frequency", "闪喷周期", "spray period", 36, 4, unit="8ns"),
    F("m_printer_index", "喷头号", "head", 40, 4),
    F("motorid", "电机号", "motor", 44, 4, default=2),
]))

msg("点类型", 88, to_board(88, 1, 12, [
    F("parmtype", "参数类型", "parameter kind", 28, 4, default=1),
    F("pointtype", "点类型", "point type", 32, 4),
]))

msg("电压设置", 88, to_board(88, 1, 14, [
    F("parmtype", "喷头号", "head (from 1)", 28, 4),
    F("value1", "电压码", "voltage code", 32, 4),
]))

# ---------------------------------------------------------------- frames from the board
# Print return (type 3): ReturnFlag is parameter 0, the field the sender watches; AckSequence
# echoes the sequence number of the acknowledged frame.
msg("打印返回", 88, [
    F("ReturnFlag", "应答标志", "reply flag", 20, 1, ann=[(0, "无应答"), (1, "已应答")]),
    F("MotionType", "运动类型", "motion type", 21, 1),
    F("PrinterTypeAndCount", "机型与头数", "printer variant", 22, 2),
    F("AckSequence", "应答序号", "acknowledged sequence", 24, 4, default="4294967295"),
    F("bandIndex", "带序号", "band index", 28, 4),
    F("frameCount", "帧数", "frame count", 32, 4),
    F("curFWFrameIndex", "当前帧号", "current frame index", 36, 4),
    F("ErrorMarkWord", "错误字", "error word", 40, 4, radix="十六进制"),
    F("MotionVer", "运动版本", "motion version", 44, 2, radix="十六进制"),
    F("motherboardVer", "主板版本", "main board version", 46, 2, radix="十六进制"),
    F("AckCommand", "应答命令", "acknowledged command", 48, 4, radix="十六进制"),
] + header_fields(88, 3) + [
    # The bits of ErrorMarkWord again, one flag each in bytes 52-55 (bit n of the word is "b<n>:"),
    # last in the message: the error-word check walks them by index from "b0:Re_Frame_Ver_Err".
    F("b0:Re_Frame_Ver_Err" if n == 0 else "b%d:Re_Error_Bit%d" % (n, n), "错误位%d" % n, "error bit %d" % n,
      52, 4, bit=n, bits=1) for n in range(32)
])

STATUS_SIZE = 256
PARM_TYPES = [(0, "无"), (1, "温度实际值"), (2, "电压设置值"), (3, "脉宽值"), (4, "闪喷参数"), (5, "头板信息")]
status = [
    F("StatusWord", "状态字", "status word", 20, 4, radix="十六进制"),
    F("InitStatus", "初始化状态", "initialised", 24, 1, ann=[(0, "未初始化"), (1, "已初始化")]),
    F("PWMxx_Complete", "电机运动", "motor moving", 25, 1, ann=[(0, "停止"), (1, "运动中")]),
    F("ymoveStatus", "Y运动状态", "media moving", 26, 1),
    F("FullFlag", "缓存满", "buffer full", 27, 1),
    F("Pose", "小车位置", "carriage position", 28, 4, kind="i", unit="dot"),
    F("mstop", "停止计数", "stop counter", 32, 4),
    F("Z_QEP1_Position", "墨栈位置", "ink stack position", 56, 4, kind="i", unit="pulse"),
    F("KeyWord", "按键字", "panel key word", 60, 4, default="4294967295", radix="十六进制"),
    F("MBConnectStatus", "主板连接状态", "main board busy", 64, 1),
    F("HB_crc_err", "头板校验错误", "head board CRC error", 65, 1),
    F("ParmType", "参数类型", "sub-message", 66, 1, ann=PARM_TYPES),
    F("ModuleCount", "模块数", "module count", 67, 1),
    F("PrinterIndex", "喷头序号", "head index", 68, 2),
    F("BufferFlag", "缓存标志", "buffer not empty", 70, 1),
    F("ConnectStatus", "连接状态", "connection status", 71, 1),
    F("connect_error_h", "连接错误", "connection error", 72, 1),
    F("eepromdata", "EEPROM数据", "EEPROM data", 73, 1),
    F("eepromaddr", "EEPROM地址", "EEPROM address", 74, 2, default="65535"),
    F("HB_Power_error", "42V电源异常", "42V power fault (E1)", 80, 1),
    F("HB_Freuuency_err", "超频", "over frequency (E2)", 81, 1),
    F("HB_key_err", "小车板初始化异常", "head board start fault (E3)", 82, 1),
]
status.append(F("Y_QEP1_Position", "步进位置", "media feed position", 84, 4, kind="i", unit="pulse"))
for i in range(30):
    status.append(F("Sensor%d" % i, "传感器%d" % i, "sensor %d" % i, 76 + i // 8, 1, bit=i % 8, bits=1))
# The head board's per-socket cable faults (socket n at byte 131 + n), after the raw status header;
# last, so the numbers of the older fields stay.
sockets = [F("connect_error_h%d" % n, "连接错误%d" % n, "socket %d connection error" % n, 131 + n, 1)
           for n in range(1, 9)]
msg("板卡状态", STATUS_SIZE, status + header_fields(STATUS_SIZE, 4) + sockets)

# Sub-messages carried in bytes 36-55 of a status frame whose ParmType names them.
msg("脉宽值", STATUS_SIZE, [
    F("PluseWidth", "脉宽", "pulse width", 36, 2),
] + header_fields(STATUS_SIZE, 4))
# The receiver swaps the bytes of each 16-bit value at 36-39 before decoding.
msg("电压设置值", STATUS_SIZE, [
    F("pointtype", "点类型", "point type", 36, 2, order=LE),
    F("Voltage", "电压值", "voltage code", 38, 2, order=LE),
] + header_fields(STATUS_SIZE, 4))
# The receiver swaps the bytes of each 16-bit value at 36-47 before decoding.
msg("闪喷参数", STATUS_SIZE, [
    F("printspanraw", "闪喷字", "spray word", 36, 4, order=LE, radix="十六进制"),
    F("printcount", "闪喷次数", "spray count", 40, 2, order=LE),
    # Whole milliseconds, so a 1000 Hz spray (0.001 s) can be stored.
    F("printperiod", "闪喷周期", "spray period", 42, 2, order=LE, kind="su", scale="0.001", unit="s"),
    F("printtime", "闪喷时间", "spray time", 44, 2, order=LE),
    F("Quantity", "数量", "quantity", 46, 2, order=LE),
] + header_fields(STATUS_SIZE, 4))
msg("头板信息", STATUS_SIZE, [
    F("HeadBoardId", "头板标识", "head board id", 36, 4, radix="十六进制"),
    F("HeaderVer", "头板版本", "head board version", 40, 2, radix="十六进制"),
    F("HeadBoardFlags", "头板标志", "head board flags", 46, 2, radix="十六进制"),
    F("HeaderType", "头板类型", "head board type", 50, 2, radix="十六进制"),
    F("HeadCount", "喷头数", "heads", 52, 1),
    F("HeadBoardKind", "头板种类", "head board kind", 53, 1),
] + header_fields(STATUS_SIZE, 4))

# Head temperatures and pulse widths per head, filled by the receiver (not a frame of its own).
volt = []
for i in range(8):
    volt.append(F("m_temperature%d" % i, "喷头%d温度" % (i + 1), "head %d temperature" % (i + 1),
                  20 + 2 * i, 2, kind="s", scale="0.1", default="-100", unit="℃"))
for i in range(8):
    volt.append(F("PluseWidth%d" % i, "喷头%d脉宽" % (i + 1), "head %d pulse width" % (i + 1), 36 + 2 * i, 2))
msg("电压状态", 88, volt)


# ---------------------------------------------------------------- EEPROM image
EEPROM_SIZE = 9728
CLEAN_TABLE = 1100        # the cleaning table starts here ...
RESERVED = (2290, 3988)   # ... and skips this range, which holds settings
# A ".bin" parameter import writes bytes 0-898 and 1100 on to the board and keeps 899-1099 as the
# machine's own. Settings that must follow an import lie outside that range; the board's identity
# and running totals lie inside it.
MACHINE_OWN = (899, 1099)
# Bytes the program writes raw, past the codec: the stored point type, and the head voltage codes
# from 1032, two bytes a head (low byte first), up to the end of the kept range (34 heads).
POINT_TYPE_BYTE = 1030
VOLTAGE_BYTES = (1032, 1099)
# Per-head calibration tables (grille spacing, colour calibration) are held for this many heads.
CALIBRATED_HEADS = 16
# Grille spacing sets: one per VSD entry.
GRILLE_SETS = 4

REGIONS = [
    # key, first, last, what it holds
    ("A", 4, 898, "settings that follow an import"),
    ("B", RESERVED[0], RESERVED[1], "per-head calibration tables (follow an import)"),
]


class Alloc:
    """Places fields in the named free ranges of the EEPROM, in order, and keeps account of
    which group of fields took how much of each range."""

    def __init__(self, regions):
        self.free = {key: [first, last] for key, first, last, _ in regions}
        self.used = {key: [] for key, _, _, _ in regions}

    def take(self, n, region, group):
        r = self.free[region]
        if r[1] - r[0] + 1 < n:
            raise SystemExit("EEPROM range %s is full (%s)" % (region, group))
        at = r[0]
        r[0] += n
        used = self.used[region]
        if used and used[-1][0] == group:
            used[-1][1] += n
        else:
            used.append([group, n])
        return at


# Board information: identity, ink figures and running totals of the machine, read from every
# board (first 1280 bytes); the machine's own, so they lie in the range an import keeps.
BOARD_INFO_AT = 904
BOARD_INFO = [
    F("m_user_id", "用户ID", "user id", BOARD_INFO_AT, 4),
    F("m_board_id", "主板编号", "board number", BOARD_INFO_AT + 4, 4),
    F("m_accountid", "账户ID", "account id", BOARD_INFO_AT + 8, 4),
    F("m_big_count_per_L", "大墨滴每升", "big drops per litre", BOARD_INFO_AT + 12, 4, kind="f", default="8.7"),
    F("m_middle_count_per_L", "中墨滴每升", "middle drops per litre", BOARD_INFO_AT + 16, 4, kind="f",
      default="8.7"),
    F("m_small_count_per_L", "小墨滴每升", "small drops per litre", BOARD_INFO_AT + 20, 4, kind="f", default="8.7"),
    F("m_ink_price", "墨水价格", "ink price", BOARD_INFO_AT + 24, 4, kind="f", default="8.7"),
    F("m_print_area", "打印面积", "printed area", BOARD_INFO_AT + 32, 8, kind="f", unit="m2"),
    F("m_print_length", "打印长度", "printed length", BOARD_INFO_AT + 40, 8, kind="f", unit="m"),
    F("m_print_time", "打印时间", "print time", BOARD_INFO_AT + 48, 8, kind="f", unit="s"),
]
msg("板卡信息", 1280, BOARD_INFO)

alloc = Alloc(REGIONS)
settings = [
    F("m_printer_type", "机型", "printer type", 0, 1),
    F("m_x_resolution", "光栅分辨率", "encoder resolution", 1, 1,
      ann=[(0, "600"), (1, "720"), (2, "1200"), (3, "5080"), (4, "25400")]),
    F("m_x_print_Resolution", "X打印分辨率", "x print resolution", 2, 1),
    F("m_print_direction", "打印方向", "print direction", 3, 1, ann=[(0, "单向"), (1, "双向")]),
]
settings += [F(f.key, f.cn, f.en, f.start, f.nbytes, f.kind, f.default, f.upper, f.lower, f.unit)
             for f in BOARD_INFO]
group = None  # the group of fields that the next add() calls place, named in the room table


def add(key, cn, en, nbytes, kind="u", region="A", **kw):
    assert group, key
    settings.append(F(key, cn, en, alloc.take(nbytes, region, group), nbytes, kind, **kw))


ON_OFF = [(0, "关"), (1, "开")]
# Switches and small numbers, one byte each.
group = "switches and small numbers (1 byte each)"
for key, cn, en in [
        ("m_print_pass", "打印PASS", "passes"), ("m_print_speed", "打印速度", "speed level"),
        ("m_cache_pass_count", "缓存PASS", "cached passes"), ("m_rip_print_cache", "RIP缓存", "RIP cache"),
        ("m_mirror_x", "X镜像", "mirror x"), ("m_print_singal_out", "打印信号输出", "print signal output"),
        ("m_nozzles_col_count", "喷孔列数", "nozzle columns"),
        ("m_print_feather_option", "羽化选项", "feather option"), ("m_feather_type", "羽化类型", "feather type"),
        ("m_father_type", "羽化方式", "feather mode"), ("m_father_persent", "羽化比例", "feather percent"),
        ("custorm_persent", "自定义羽化", "custom feather percent"),
        ("m_ink_bar_mode", "墨条模式", "ink bar mode"), ("m_ink_bar_offset", "墨条偏移", "ink bar offset"),
        ("m_ink_bar_width", "墨条宽度", "ink bar width"), ("m_ink_bar_persent", "墨条浓度", "ink bar density"),
        ("m_ink_bar_overlap", "墨条重叠", "ink bar overlap"), ("m_check_bar_mode", "检测条模式", "check bar mode"),
        ("m_check_bar_offset", "检测条偏移", "check bar offset"),
        ("m_check_bar_width", "检测条宽度", "check bar width"),
        ("m_color_strip_length", "色条长度", "colour strip length"),
        ("m_color_strip_step", "色条步进", "colour strip step"),
        ("color_strip_not_overlap", "色条不重叠", "colour strip apart"),
        ("m_end_step", "结束步进", "feed at job end"), ("m_printed_pose", "打印后位置", "position after job"),
        ("m_paper_ready", "纸张就绪", "paper ready check"), ("m_skip_blank_x", "X跳白", "skip blank x"),
        ("m_print_material_type", "打印介质", "print material"), ("m_skip_blank_y", "Y跳白", "skip blank y"),
        ("m_calibration_material_type", "校准介质", "calibration material"),
        ("m_print_vsd", "VSD选择", "VSD choice"), ("m_print_vsd_config", "VSD配置", "VSD config"),
        ("m_twoway_color", "双向颜色", "bidirectional colour"),
        ("m_printer_point_type", "点类型", "dot type"),
        ("m_calibration_point_type", "校准点类型", "calibration dot type"),
        ("m_compensate_advanced_mode", "高级补偿", "advanced compensation"),
        ("m_compensate_advanced_mode_color", "补偿颜色", "compensation colour"),
        ("m_printer_count", "喷头数", "printer count"),
        ("y_test_paper", "纸张检测", "paper test"), ("m_step_calibration_pass", "步进校准PASS", "step pass"),
        ("m_step_color", "步进颜色", "step colour"), ("m_auto_clean_mode", "自动清洗模式", "auto clean mode"),
        ("m_auto_before_clean", "打印前清洗", "clean before print"), ("m_auto_clean", "自动清洗", "auto clean"),
        ("m_auto_print_clean", "打印中清洗", "clean while printing"),
        ("m_clean_components_number", "清洗组件", "cleaning components"), ("m1_not_suck", "M1不吸墨", "M1 no suction"),
        ("m_auto_spay", "自动闪喷", "auto spray"), ("m_auto_spay_time", "闪喷时间", "spray time"),
        ("auto_wet_type", "保湿方式", "moisturising mode"),
        ("m_ink_sensor_pose1", "墨水传感器1", "ink sensor 1"), ("m_ink_sensor_pose2", "墨水传感器2", "ink sensor 2"),
        ("m_ink_sensor_type1", "传感器类型1", "ink sensor type 1"),
        ("m_ink_sensor_type2", "传感器类型2", "ink sensor type 2"),
        ("m_double_inkbar", "双墨条", "double ink bar"),
        ("m_combined_supply_alarm_lamp", "供墨报警灯", "supply alarm lamp"),
        ("m_waste_ink_alarm_lamp", "废墨报警灯", "waste ink alarm lamp"),
        ("Exsit_Cover_Sensor", "盖板传感器", "cover sensor"), ("m_board_error", "板卡错误", "board error"),
        ("m_is_exist_heating", "加热", "heating"), ("m_is_exist_uv_light", "UV灯", "UV lamp"),
        ("m_max", "温度上限", "upper temperature"), ("m_min", "温度下限", "lower temperature"),
        ("m_tm", "目标温度", "target temperature"),
        ("m_v5", "V5主板", "V5 board"), ("m_prevent_waveform_loss", "防波形丢失", "keep waveform lock"),
        ("m_wave_type", "波形类型", "waveform kind"), ("m_overlap_type", "重叠类型", "overlap kind"),
        ("m_is_use_m_motor", "M电机", "M motor"), ("X_origin_locking_electromagnet", "X原点锁", "X origin lock"),
        ("m_hor_calibration_number", "水平校准数", "horizontal steps"), ("m_hor_color", "水平校准颜色", "horizontal colour"),
        ("m_vertical_number", "垂直校准数", "vertical copies"), ("m_wait_step", "等待步进", "wait for step"),
        ("m_wait_step_temp", "等待步进备份", "wait for step copy"), ("m_2pass_mode", "2PASS模式", "2-pass mode"),
        ("m_remove_over_job", "移除完成作业", "remove finished jobs"), ("m_led_line_count", "LED行数", "LED lines"),
        ("m_dry_mode", "烘干模式", "dryer mode"), ("m_dry_level", "烘干等级", "dryer level"),
        ("m_dry_air_volume", "风量", "air volume"), ("m_support_printer_hot", "喷头加热", "head heating"),
        ("m_y_orgin_destination_senser_exist", "Y原点传感器", "Y origin sensor"),
        ("m_header_board_voltage_count", "头板电压数", "head board voltages"),
        ("y_lack_paper", "缺纸检测", "paper-out sensor"), ("m_warn_light", "报警灯", "warning light"),
        ("language", "语言", "language"), ("m_single_eeprom", "单EEPROM", "single EEPROM"),
        ("m_material", "介质", "material"), ("m_print_pass_layout", "PASS排布", "pass layout"),
        ("m_prn_channel", "通道", "channel"), ("m_abandon_nozzle_number", "弃用喷孔", "unused nozzles"),
        ("m_nozzlecal_number", "喷孔校准数", "nozzle calibration"), ("m_full_flag", "满标志", "full flag"),
        ("m_check_nozzle", "喷检", "nozzle check")]:
    add(key, cn, en, 1, ann=ON_OFF if key in ("m_mirror_x", "m_auto_clean", "m_auto_spay", "m_v5") else None)

# Lengths, speeds and positions.
group = "lengths, speeds and positions"
for key, cn, en, nb, kind, unit in [
        ("m_senddata_frame_count", "发送帧数", "frames per chunk", 4, "i", ""),
        ("m_pass_wait", "PASS等待", "pass wait", 2, "u", "ms"),
        ("m_end_job_space", "结束间距", "space after job", 2, "u", "mm"),
        ("m_move_before_print", "打印前移动", "move before print", 2, "u", "mm"),
        ("m_auto_clean_pass_span", "清洗间隔", "clean interval", 2, "u", "pass"),
        ("m_auto_spay_count", "闪喷次数", "spray count", 2, "u", ""),
        ("m_auto_spay_frequency", "闪喷频率", "spray frequency", 2, "u", "Hz"),
        ("m_auto_spay_mo_n", "闪喷墨栈高度", "spray ink stack height", 4, "i", "pulse"),
        ("m_auto_spay_span", "闪喷间隔", "spray interval", 2, "u", "s"),
        ("m_auto_wet_suck_before", "保湿前吸墨", "suction before moisturising", 1, "u", "s"),
        ("m_y_job_space", "作业间距", "job spacing", 2, "i", "mm"),
        ("auto_wet_spray_span", "闪喷间隔", "moisturising spray interval", 2, "u", "s"),
        ("auto_wet_spray_strength", "闪喷强度", "moisturising spray strength", 1, "u", "%"),
        ("auto_wet_ink_suck_span", "吸墨间隔", "moisturising suction interval", 2, "u", "s"),
        ("auto_wet_ink_suck_time", "吸墨时间", "moisturising suction time", 2, "u", "s"),
        ("auto_wet_spray_mn", "墨垫高度", "moisturising ink stack height", 4, "u", "pulse"),
        ("auto_wet_spray_frequency", "闪喷频率", "moisturising spray frequency", 1, "u", ""),
        ("recv", "吸墨强度", "ink absorption", 1, "u", "%"),
        ("uv_option", "UV灯模式", "UV lamp mode", 1, "u", ""),
        ("uv_distance_destination", "左灯偏移", "left lamp offset", 4, "u", "dot"),
        ("uv_distance_orgin", "右灯偏移", "right lamp offset", 4, "u", "dot"),
        ("early_on_light", "预热距离", "preheat distance", 4, "u", "dot"),
        ("delay_on_light", "延迟距离", "delay distance", 4, "u", "dot"),
        ("left_to_right", "喷头间距", "head spacing", 4, "u", "dot"),
        ("m_orgin_spary_wet_timeout", "原点保湿超时", "origin moisturising time-out", 2, "u", "s"),
        ("m_spary_wait", "闪喷等待", "spray wait", 2, "u", "ms"),
        ("m_spary_x_move_n", "闪喷X位置", "spray x position", 2, "u", "mm"),
        ("x_orgin", "X原点", "x origin", 4, "i", "mm"),
        ("m_x_deviation", "X偏差", "x deviation", 4, "i", "mm"),
        ("m_y_deviation", "Y偏差", "y deviation", 4, "i", "mm"),
        ("terminal_position", "平台宽度", "platform width", 4, "u", "dot"),
        ("origin_position", "原点位置", "origin position", 4, "i", "dot"),
        ("m_material_width", "介质宽度", "media width", 4, "u", "mm"),
        ("m_senser_printer_length", "传感器距离", "sensor distance", 2, "i", "mm"),
        ("acc_distance", "加速距离", "acceleration distance", 4, "u", "mm"),
        ("m_manual_step_speed", "手动步进速度", "manual feed speed", 4, "u", "Hz"),
        ("m_speed_y", "Y速度", "Y speed", 4, "u", "Hz"),
        ("m_speed_z", "Z速度", "Z speed", 4, "u", "Hz"),
        ("m_x_clearn_speed", "X清洗速度", "x cleaning speed", 4, "u", "Hz"),
        ("m_y_sleep", "Y延时", "Y delay", 4, "u", ""),
        ("pallet_height", "墨栈高度", "ink stack height", 4, "u", "pulse"),
        ("pallet_speed", "墨栈速度", "ink stack speed", 4, "u", "Hz"),
        ("scrape_speed", "刮片速度", "scraper speed", 4, "u", "Hz"),
        ("m_scrape_pose1", "刮片位置1", "scraper position 1", 4, "u", "pulse"),
        ("m_scrape_pose2", "刮片位置2", "scraper position 2", 4, "u", "pulse"),
        ("gear_ratio", "齿轮比", "gear ratio", 4, "u", ""),
        ("m_step_pulse_count", "步进脉冲", "reference pulses", 2, "u", "pulse"),
        ("m_step_calibration_width", "步进校准宽度", "step pattern width", 2, "u", "mm"),
        ("m_printer_test_width", "测试宽度", "test width", 2, "u", "mm"),
        ("m_printer_test_nozzle_count", "测试喷孔数", "test nozzles", 2, "u", ""),
        ("m_printer_left_length", "左边距", "left margin", 2, "u", "mm"),
        ("m_end_pose", "结束位置", "end position", 4, "i", "dot"),
        ("m_temperature", "喷头温度", "head temperature", 2, "u", "℃"),
        ("wendu_config", "温度配置", "temperature config", 1, "u", "")]:
    add(key, cn, en, nb, kind, unit=unit)

group = "scaled lengths and ratios"
for key, cn, en, nb, scale, unit in [
        ("m_step_distance", "步进距离", "reference step", 4, "0.0001", "mm"),
        ("m_Remaining_paper_length", "剩余纸长", "remaining paper", 4, "0.01", "m"),
        ("m_wuXiao_length", "无效距离", "invalid distance", 4, "0.01", "mm"),
        ("group_spacing_offset", "组间偏移", "group spacing offset", 2, "0.01", "dot"),
        ("overlap_offset", "重叠偏移", "overlap offset", 2, "0.01", ""),
        ("m_height_ratio", "高度比例", "height ratio", 2, "0.01", ""),
        ("m_width_ratio", "宽度比例", "width ratio", 2, "0.01", "")]:
    add(key, cn, en, nb, "s", scale=scale, unit=unit)

# Tables.
group = "step calibration tables and material trims"
for k in range(12):
    add("m_step_nozzle_number%d" % k, "步进喷孔数%d" % k, "step nozzles %d" % k, 2)
for k in range(48):
    add("m_step_fine_turn%02d" % k, "步进微调%02d" % k, "step fine tune %02d" % k, 2, "s", scale="0.01")
for m in range(20):
    add("trim%d" % m, "介质修正%d" % m, "material trim %d" % m, 2, "s", scale="0.01")
# Horizontal positions between the heads of a group: the calibration rows allow negative values.
group = "head-group positions (16, signed)"
for n in range(16):
    add("m_group_overlap%d" % n, "组重叠%d" % n, "group overlap %d" % n, 2, "i")
group = "head overlaps (3 sets of 16)"
for side, cn in (("l", "左重叠"), ("r", "右重叠"), ("t", "重叠")):
    for n in range(16):
        add("m_overlap%s%d" % (side, n), "%s%d" % (cn, n), "overlap %s %d" % (side, n), 2, "i")
group = "data sockets (32 heads) and job list column widths"
for n in range(32):
    add("data_socket_map%d" % n, "数据口%d" % n, "data socket of head %d" % n, 1)
for n in range(16):
    add("list_element_width%d" % n, "列宽%d" % n, "job list column %d width (1/10000)" % n, 2)
group = "ink sequence (32 heads x 4 rows)"
for n in range(128):
    add("m_ink_sequence%d" % n, "墨序%d" % n, "ink sequence %d" % n, 1, "i")

# Calibration values; with x print resolution 2 the same keys are read with a leading "1"
# (adjusted_two_way0-3 never are).
PREFIXES = ("", "1")
# Bidirectional adjustment in dots; the calibration page steps it by half a dot.
group = "bidirectional adjustment (half-dot steps, both sets)"
for prefix in PREFIXES:
    for v in range(4):
        if prefix == "":
            add("adjusted_two_way%d" % v, "双向调整%d" % v, "bidirectional offset %d" % v, 2, "s", scale="0.5",
                unit="dot")
        for sp in range(4):
            add(prefix + "adjusted_two_way%d%d" % (v, sp), "双向调整%d%d" % (v, sp),
                "bidirectional offset %d speed %d" % (v, sp), 2, "s", scale="0.5", unit="dot")
group = "bidirectional fine tune (both sets)"
for prefix in PREFIXES:
    for v in range(4):
        add(prefix + "m_twoway_fine_%d" % v, "双向微调%d" % v, "bidirectional fine %d" % v, 2, "i")
# Suction before and after printing; the start-up read clears both.
group = "suction before and after printing"
add("recv1", "前吸墨", "suction before printing", 1)
add("recv2", "后吸墨", "suction after printing", 1)

# Grille spacing of head h in VSD set v ("m_grille_spacel" + v + h, digits run together), in mm.
# Corrections are whole dots at the print resolution (0.035 mm at 720 dpi); 0.0002 mm steps give
# every dot count back to within 1/350 dot. Sign and magnitude: an erased cell reads -1677.7 mm,
# beyond the 1000 mm that start-up clears.
group = "grille spacing (%d VSD sets x %d heads x 2 directions, both sets; 3 bytes)" % (GRILLE_SETS,
                                                                                        CALIBRATED_HEADS)
for prefix in PREFIXES:
    for v in range(GRILLE_SETS):
        for h in range(CALIBRATED_HEADS):
            add(prefix + "m_grille_spacel%d%d" % (v, h), "左光栅间距%d%d" % (v, h), "grille left %d %d" % (v, h),
                3, "sm", region="B", scale="0.0002", unit="mm")
            add(prefix + "m_grille_spacer%d%d" % (v, h), "右光栅间距%d%d" % (v, h), "grille right %d %d" % (v, h),
                3, "sm", region="B", scale="0.0002", unit="mm")
# Colour calibration: head p of the machine, direction d, cell k ("m_hor_calibration_0" + p / 16 +
# d + p mod 16 as a hex digit + k), in dots.
group = "colour calibration (%d heads x 2 directions x 8 cells, both sets)" % CALIBRATED_HEADS
for prefix in PREFIXES:
    for d in range(2):
        for p in range(CALIBRATED_HEADS):
            for k in range(8):
                tail = "%d%d%X%d" % (p // 16, d, p % 16, k)
                add(prefix + "m_hor_calibration_0" + tail, "水平校准" + tail, "horizontal " + tail, 1, "i",
                    region="B")
# The VSD list has five entries (0-4), the sets above four: the fifth set's grille spacing and
# bidirectional adjustment come last, in the free room of the calibration range, so that no field
# placed before moves.
VSD_SETS = 5
group = "VSD set 4: grille spacing and bidirectional adjustment (both sets)"
for v in range(GRILLE_SETS, VSD_SETS):
    for prefix in PREFIXES:
        for h in range(CALIBRATED_HEADS):
            add(prefix + "m_grille_spacel%d%d" % (v, h), "左光栅间距%d%d" % (v, h), "grille left %d %d" % (v, h),
                3, "sm", region="B", scale="0.0002", unit="mm")
            add(prefix + "m_grille_spacer%d%d" % (v, h), "右光栅间距%d%d" % (v, h), "grille right %d %d" % (v, h),
                3, "sm", region="B", scale="0.0002", unit="mm")
    add("adjusted_two_way%d" % v, "双向调整%d" % v, "bidirectional offset %d" % v, 2, "s", scale="0.5",
        unit="dot", region="B")
    for prefix in PREFIXES:
        for sp in range(4):
            add(prefix + "adjusted_two_way%d%d" % (v, sp), "双向调整%d%d" % (v, sp),
                "bidirectional offset %d speed %d" % (v, sp), 2, "s", scale="0.5", unit="dot", region="B")
# Dialog labels (English, Chinese) and the ranges the dialogs allow, in the field's own units.
LABELS = {
    'Exsit_Cover_Sensor': ('Automatic paper', '收放自动', None, None, False),
    'acc_distance': ('SpeedUp distance(mm)', '小车加速距离(mm)', '0', '30000', False),
    'auto_wet_ink_suck_span': ('Interval(S)', '间隔(秒)', '0', '10000', False),
    'auto_wet_ink_suck_time': ('Time(S)', '持续时间(秒)', '0', '10000', False),
    'auto_wet_spray_frequency': ('Frequency(KHz)', '闪喷频率', None, None, False),
    'auto_wet_spray_mn': ('M3 Height(Pulse)', '墨垫高度(脉冲)', '0', '100000', False),
    'auto_wet_spray_span': ('Interval(S)', '闪喷间隔(秒)', '0', '10000', False),
    'auto_wet_spray_strength': ('Strength(%)', '闪喷强度(%)', '0', '100', False),
    'auto_wet_type': ('Method', '保湿方式', None, None, False),
    'color_strip_not_overlap': ('Step learn', '步进学习', None, None, False),
    'custorm_persent': ('Grade', '等级', '0', '200', True),
    'delay_on_light': ('Delay distance(mm)', '延迟距离(mm)', '0', '100000', False),
    'early_on_light': ('Preheat(mm)', '预热距离(mm)', '0', '100000', False),
    'left_to_right': ('Head Spacing(mm)', '喷头间距(mm)', '0', '100000', False),
    'm1_not_suck': ('Vacuum', '负压', None, None, False),
    'm_2pass_mode': ('2Pass Mode', '2Pass模式', None, None, False),
    'm_Remaining_paper_length': ('Paper Length(m)', '介质长度(m)', '0', '3000000', False),
    'm_abandon_nozzle_number': ('Uniformity', '均匀', None, None, False),
    'm_auto_before_clean': ('Clean before', '打印前清洗', None, None, False),
    'm_auto_clean': ('Auto clean', '自动清洗', None, None, False),
    'm_auto_clean_mode': ('Auto Spary', '打印中闪喷', None, None, False),
    'm_auto_clean_pass_span': ('Pass Interval', 'Pass间隔', '0', '100000', True),
    'm_auto_print_clean': ('Clean while', '打印中清洗', None, None, False),
    'm_auto_spay': ('Flash before print', '打印前闪喷', None, None, False),
    'm_auto_spay_count': ('Spray intensity', '闪喷强度', '0', '100', True),
    'm_auto_spay_frequency': ('Frequency(KHz)', '频率(KHz)', None, None, False),
    'm_auto_spay_mo_n': ('M3 Height(Pulse)', '墨栈高度(Pulse)', '0', '100000', True),
    'm_auto_spay_span': ('Spay Suck(s)', '闪喷后吸墨(s)', '1', '5', True),
    'm_auto_spay_time': ('Duration(s)', '持续时间(s)', '0', '100000', True),
    'm_auto_wet_suck_before': ('Suck Before Wet(s)', '保湿前吸墨(s)', '0', '100000', True),
    'm_cache_pass_count': ('Overlap Height', '拼接宽度', None, None, False),
    'm_check_bar_mode': ('Mode', '模式', None, None, False),
    'm_check_bar_offset': ('Offset(mm)', '偏移(mm)', '0', '255', True),
    'm_check_bar_width': ('Width(mm)', '宽度(mm)', '0', '255', True),
    'm_clean_components_number': ('Single clean', '单组清洗', None, None, False),
    'm_color_strip_length': ('Length', '米数', None, None, False),
    'm_color_strip_step': ('Step check', '步进校验', None, None, False),
    'm_combined_supply_alarm_lamp': ('Ink(S10)', '联供(S10)', None, None, False),
    'm_double_inkbar': ('Double ink stack', '双墨栈', None, None, False),
    'm_end_job_space': ('Task interval(mm)', '画面间距(mm)', '0', '3000', True),
    'm_end_step': ('End step', '结束走纸', None, None, False),
    'm_father_type': ('Mode', '模式', None, None, False),
    'm_feather_type': ('Type', '类型', None, None, False),
    'm_full_flag': ('Big MB', '大网口板', None, None, False),
    'm_header_board_voltage_count': ('32 voltages', '32电压', None, None, False),
    'm_ink_bar_mode': ('Mode', '模式', None, None, False),
    'm_ink_bar_offset': ('Offset(mm)', '偏移(mm)', '0', '255', True),
    'm_ink_bar_overlap': ('Overlap', '重叠', None, None, False),
    'm_ink_bar_persent': ('Concentration', '浓度', None, None, False),
    'm_ink_bar_width': ('Width(mm)', '宽度(mm)', '0', '255', True),
    'm_ink_sensor_pose1': ('Sensor', '传感器', None, None, False),
    'm_ink_sensor_type1': ('Sensor type', '传感器类型', None, None, False),
    'm_is_exist_heating': ('Heating(J20.3)', '自动烘干(J20.3)', None, None, False),
    'm_is_exist_uv_light': ('Has UV light', '存在UV灯', None, None, False),
    'm_is_use_m_motor': ('Collision M3', '碰撞式墨栈', None, None, False),
    'm_led_line_count': ('LED line number', 'LED屏幕行数', None, None, False),
    'm_manual_step_speed': ('Y manual speed', '手动步进速度', '0', '30000', True),
    'm_material_width': ('PaperWidth(mm)', '介质宽度(mm)', '0', '30000', False),
    'm_mirror_x': ('X Mirrors', 'X镜像', None, None, False),
    'm_move_before_print': ('Move Before Print(Raster)', '打印前移动(光栅)', None, None, True),
    'm_nozzles_col_count': ('Wet type', '保湿类型', None, None, False),
    'm_orgin_spary_wet_timeout': ('Spray Time(S)', '闪喷时间(秒)', '60', '3600', False),
    'm_overlap_type': ('Overlap Type', '拼接方式', None, None, False),
    'm_paper_ready': ('Paper(S11)', '放纸就绪(S11)', None, None, False),
    'm_pass_wait': ('Pass Wait(ms)', 'Pass等待(ms)', '0', '2000', True),
    'm_prevent_waveform_loss': ('Prevent waveform', '防止丢波形:', None, None, False),
    'm_print_singal_out': ('Printing signal', '打印中信号(输出)', None, None, False),
    'm_printed_pose': ('Has Cover', '外盖(S7)', None, None, False),
    'm_printer_left_length': ('Left distance(mm)', '左侧距离(mm)', None, None, True),
    'm_printer_point_type': ('Ink volume', '墨量', None, None, False),
    'm_printer_type': ('Printer Type', '打印机类型', None, None, False),
    'm_remove_over_job': ('End delete task', '结束移除', None, None, False),
    'm_rip_print_cache': ('RIP Cache:', 'RIP缓存:', None, None, False),
    'm_scrape_pose1': ('Scraper1 Move(Pulse)', '刮片1移动(脉冲)', '0', '100000', False),
    'm_scrape_pose2': ('Scraper2 Move(Pulse)', '刮片2移动(脉冲)', '0', '100000', False),
    'm_senddata_frame_count': ('Packet Count', '数据包个数', '100', '40000', True),
    'm_senser_printer_length': ('Distance from Sensor to Head(mm)', '传感器到喷头的距离(mm)', '-30000', '30000', False),
    'm_single_eeprom': ('Single eeprom', '单外设板', None, None, False),
    'm_skip_blank_x': ('XSkip', 'X跳白', None, None, False),
    'm_skip_blank_y': ('Y Skip', 'Y跳白', None, None, False),
    'm_spary_wait': ('Clean wait(S)', '闪喷等待(S)', '0', '60', True),
    'm_spary_x_move_n': ('Flash Move distance(Raster)', '闪喷移动(光栅)', None, None, True),
    'm_speed_y': ('Y print speed', '打印步进速度', '0', '30000', True),
    'm_speed_z': ('M3 move Speed', '墨栈正向移动速度', '0', '30000', True),
    'm_support_printer_hot': ('Printer hot', '喷头加热', None, None, False),
    'm_v5': ('V6', 'V6', None, None, False),
    'm_warn_light': ('Warning lamp', '三色灯', None, None, False),
    'm_waste_ink_alarm_lamp': ('Waste ink(S8)', '废墨(S8)', None, None, False),
    'm_wave_type': ('Down Sensor', '底座传感器', None, None, False),
    'm_x_clearn_speed': ('X cleaning speed', '小车速度', '0', '100000', True),
    'm_x_deviation': ('X offset(mm)', '小车偏移(mm)', '0', '30000', True),
    'm_x_print_Resolution': ('Printresolution', 'X打印分辨率:', None, None, False),
    'm_x_resolution': ('Grating resolution:', '光柵分辨率', None, None, False),
    'm_y_deviation': ('Y offset(mm)', '步进偏移(mm)', '0', '30000', True),
    'm_y_job_space': ('Y spacing(mm)', '打印前走纸(mm)', '-1000', '1000', True),
    'm_y_orgin_destination_senser_exist': ('Has YOrigin', '步进原点', None, None, False),
    'm_y_sleep': ('Print wait(ms)', '打印等待(ms)', '0', '2000', False),
    'origin_position': ('X Orgin(mm)', '小车原点(毫米)', '0', '300', False),
    'pallet_height': ('M3 Height', '托盘高度', '0', '200000', True),
    'pallet_speed': ('M3 Speed to origin', '墨栈回原点速度', '0', '30000', True),
    'recv': ('Ink absorption', '吸墨强度', '0', '100', True),
    'scrape_speed': ('M5 Speed', '刮片速度', '0', '30000', True),
    'uv_distance_destination': ('Left light offset(mm)', '左灯偏移(mm)', '0', '100000', False),
    'uv_distance_orgin': ('Right light offset(mm)', '右灯偏移(mm)', '0', '100000', False),
    'uv_option': ('Mode', '模式', None, None, False),
    'y_lack_paper': ('Sensor type', '传感器类型', None, None, False),
    'y_test_paper': ('Sensor type', '传感器类型', None, None, False),
}

# Choices of the combo boxes, value: Chinese/English.
CHOICES = {
    "m_father_type": [(0, "无/NULL"), (1, "平滑/Smooth"), (2, "喷头间/Printer")],
    "m_ink_bar_mode": [(0, "无/NULL"), (1, "右/Right"), (2, "左/Left"), (3, "两侧/Both")],
    "m_check_bar_mode": [(0, "无/NULL"), (1, "右/Right"), (2, "左/Left"), (3, "两侧/Both")],
    "m_overlap_type": [(0, "方式1/Mode 1"), (1, "方式2/Mode 2"), (2, "方式3/Mode 3"), (3, "方式4/Mode 4")],
    "m_2pass_mode": [(0, "方式1/Mode 1"), (1, "方式2/Mode 2")],
    "m_nozzles_col_count": [(0, "无/NULL"), (1, "类型1/Mode1"), (2, "类型2/Mode2"), (3, "类型3/Mode3")],
    "m_feather_type": [(0, "正常/Nomal")] + [(i, "分散%d/Dispersion%d" % (i, i)) for i in range(1, 8)],
    "m_ink_bar_persent": [(0, "12%"), (1, "25%"), (2, "50%"), (3, "75%"), (4, "100%")],
    "m_cache_pass_count": [(0, "4"), (1, "8"), (2, "12"), (3, "16")],
    "uv_option": [(0, "无/None"), (6, "前/Front"), (9, "后/Back"), (3, "左/Left"), (12, "右/Right"),
                  (15, "全部/All")],
    "m_prevent_waveform_loss": [(5, "支持/Support"), (0, "不支持/Not support")],
    "m_x_print_Resolution": [(0, "360"), (1, "720"), (2, "300"), (3, "600"), (4, "508"), (5, "397"), (6, "240"),
                             (7, "450")],
    "m_led_line_count": [(0, "2"), (1, "4")],
}
for f in settings:
    if f.key in LABELS:
        en, cn, lo, hi, plain = LABELS[f.key]
        f.en = en.replace(",", ";")
        f.cn = cn.replace(",", ";")
        if plain and lo is not None and f.kind in ("u", "i"):
            # The dialog's range, cut to what the field can hold.
            bits = 8 * f.nbytes
            low, high = (0, 2 ** bits - 1) if f.kind == "u" else (-2 ** (bits - 1), 2 ** (bits - 1) - 1)
            f.lower = str(max(low, min(high, int(float(lo)))))
            f.upper = str(max(low, min(high, int(float(hi)))))
    if f.key in CHOICES:
        f.ann = CHOICES[f.key]
        f.lower = f.upper = "0"
settings.sort(key=lambda f: f.start)
msg("EEPROM设置", EEPROM_SIZE, settings)


def span(first, last):
    return "%d" % first if first == last else "%d-%d" % (first, last)


def check_image_sides():
    """Settings keep clear of the raw bytes and lie on the side of the import that they belong to."""
    own = {f.key for f in BOARD_INFO}
    raw = {POINT_TYPE_BYTE} | set(range(VOLTAGE_BYTES[0], VOLTAGE_BYTES[1] + 1))
    for f in settings:
        cells = set(range(f.start, f.start + f.nbytes))
        assert not cells & raw, (f.key, "covers a byte written raw")
        inside = MACHINE_OWN[0] <= f.start and f.start + f.nbytes - 1 <= MACHINE_OWN[1]
        follows = f.start + f.nbytes <= MACHINE_OWN[0] or RESERVED[0] <= f.start <= RESERVED[1] - f.nbytes + 1
        assert inside if f.key in own else follows, (f.key, f.start)


def room_table():
    """Where the room of every range of the settings image went, as a Markdown table."""
    rows = ["| Bytes | Count | Holds |", "|---|---|---|",
            "| 0-3 | 4 | `m_printer_type`, `m_x_resolution`, `m_x_print_Resolution`, `m_print_direction` "
            "(protected) |"]

    def region(key, first, last, what):
        rows.append("| **%s** | **%d** | **%s** |" % (span(first, last), last - first + 1, what))
        at = first
        for name, n in alloc.used[key]:
            rows.append("| %s | %d | %s |" % (span(at, at + n - 1), n, name))
            at += n
        if at <= last:
            rows.append("| %s | %d | free |" % (span(at, last), last - at + 1))

    region(*REGIONS[0])
    rows.append("| **%s** | **%d** | **the machine's own: an import keeps it** |"
                % (span(*MACHINE_OWN), MACHINE_OWN[1] - MACHINE_OWN[0] + 1))
    owner = {}
    for f in BOARD_INFO:
        for b in range(f.start, f.start + f.nbytes):
            owner[b] = "board information \"板卡信息\" (the same fields in \"EEPROM设置\"): " + (
                "running totals" if f.nbytes == 8 else "ids and ink figures")
    owner[POINT_TYPE_BYTE] = "stored point type, written raw"
    for b in range(VOLTAGE_BYTES[0], VOLTAGE_BYTES[1] + 1):
        owner[b] = "head voltage codes, written raw: two bytes a head, heads 1-%d" % (
            (VOLTAGE_BYTES[1] - VOLTAGE_BYTES[0] + 1) // 2)
    first = MACHINE_OWN[0]
    for b in range(MACHINE_OWN[0], MACHINE_OWN[1] + 1):
        what = owner.get(b, "free")
        if b == MACHINE_OWN[1] or owner.get(b + 1, "free") != what:
            rows.append("| %s | %d | %s |" % (span(first, b), b - first + 1, what))
            first = b + 1
    rows.append("| %s | | cleaning table |" % span(CLEAN_TABLE, RESERVED[0] - 1))
    region(*REGIONS[1])
    rows.append("| %s | | cleaning table, continued |" % span(RESERVED[1] + 1, EEPROM_SIZE - 1))
    return rows


def write_room_table(path):
    begin, end = "<!-- room table: written by make_sheets.py -->", "<!-- end of room table -->"
    with open(path, encoding="utf-8") as f:
        text = f.read()
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(head + begin + "\n" + "\n".join(room_table()) + "\n" + end + tail)


def main():
    check_image_sides()
    xml = ['<?xml version="1.0" encoding="UTF-8"?>', "<servercfg>", '  <messages filename="sheets.csv">']
    for name, size, _ in MESSAGES:
        xml.append('    <message name="%s" showname="%s" raw_size="%d" rt="0" subrt="0" msg_format="0"/>'
                   % (name, name, size))
    xml += ["  </messages>", "</servercfg>", ""]
    lines = []
    for name, size, fields in MESSAGES:
        keys = [f.key for f in fields]
        assert len(keys) == len(set(keys)), name
        lines.append(name)
        lines.append(HEADER)
        lines += [f.row(i + 1) for i, f in enumerate(fields)]
    with open(os.path.join(HERE, "servercfg.xml"), "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(xml))
    with open(os.path.join(HERE, "sheets.csv"), "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    write_room_table(os.path.join(HERE, "LAYOUT.md"))


if __name__ == "__main__":
    main()
