#!/usr/bin/env python3
"""Writes the main window's skin (quenlo/main_cn.xml, quenlo/main_en.xml) from one control table,
so both languages always hold the same control names, and the pause button images."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "quenlo")

# (tag, name, Chinese text, English text, extra attributes[, items or children])
CAPTION = [
    ("Label", "task_title", "就绪", "Ready", 'textpadding="10,0,0,0"'),
    ("Button", "file_menu", "文件", "File", 'width="72"'),
    ("Button", "tool_menu", "工具", "Tools", 'width="72"'),
    ("Button", "option_menu", "选项", "Options", 'width="72"'),
    ("Button", "help_menu", "帮助", "Help", 'width="72"'),
    ("Button", "history_menu", "历史", "History", 'width="72"'),
    ("Control", "", "", "", 'width="16"'),
    ("Button", "minbtn", "最小化", "Minimise", 'width="72"'),
    ("Button", "maxbtn", "最大化", "Maximise", 'width="72"'),
    ("Button", "restorebtn", "还原", "Restore", 'width="72" visible="false"'),
    ("Button", "closebtn", "关闭", "Close", 'width="72"'),
]
TOOL_WIDTH = 'width="60"'
# The Y origin and end buttons and the media width button show on some machines only and the Z
# buttons on none: each sits in a layout the start-up hides by name.
TOOLBAR = [
    ("Button", "Toolbar_AddJob", "添加", "Add", TOOL_WIDTH),
    ("Button", "Toolbar_RemoveJob", "删除", "Remove", TOOL_WIDTH),
    ("Button", "Toolbar_StartPrint", "打印", "Print", TOOL_WIDTH),
    ("Button", "Toolbar_Pause", "暂停", "Pause",
     TOOL_WIDTH + " normalimage=\"dest='0,0,70,66' res='Image/Toolbar_PauseJob.png'\" "
     "disabledimage=\"dest='0,0,70,66'  res='Image/Toolbar_PauseJob.png.bmp'\""),
    ("Button", "Toolbar_CancelJob", "取消", "Cancel", TOOL_WIDTH),
    ("Control", "", "", "", 'width="10"'),
    ("Button", "Toolbar_MoveLeft", "左移", "Left", TOOL_WIDTH),
    ("Button", "Toolbar_MoveRight", "右移", "Right", TOOL_WIDTH),
    ("Button", "Toolbar_MoveUp_Y", "进纸", "Feed", TOOL_WIDTH),
    ("Button", "Toolbar_MoveDown_Y", "退纸", "Back", TOOL_WIDTH),
    ("Button", "Toolbar_GotoOrigin_X", "X原点", "X origin", TOOL_WIDTH),
    ("HorizontalLayout", "Toolbar_GotoOrigin_Y_layout", "", "", TOOL_WIDTH,
     [("Button", "Toolbar_GotoOrigin_Y", "Y原点", "Y origin", "")]),
    ("HorizontalLayout", "Toolbar_GotoEnd_Y_layout", "", "", TOOL_WIDTH,
     [("Button", "Toolbar_GotoEnd_Y", "Y终点", "Y end", "")]),
    ("HorizontalLayout", "Toolbar_MoveUp_Z_layout", "", "", TOOL_WIDTH,
     [("Button", "Toolbar_MoveUp_Z", "Z上", "Z up", "")]),
    ("HorizontalLayout", "Toolbar_MoveDown_Z_layout", "", "", TOOL_WIDTH,
     [("Button", "Toolbar_MoveDown_Z", "Z下", "Z down", "")]),
    ("Button", "Toolbar_SetAsOrigin_X", "设为原点", "Set origin", TOOL_WIDTH),
    ("Control", "", "", "", 'width="10"'),
    ("Button", "Toolbar_CheckNozzle", "喷头状态", "Nozzle check", 'width="84"'),
    # The media width button shows on machines with a media sensor only ("y_test_paper").
    ("HorizontalLayout", "AutoMediaPosition", "", "", 'width="84"',
     [("Button", "Toolbar_AutoMediaPosition", "测宽", "Media width", "")]),
    ("Button", "Toolbar_Clean", "清洗", "Clean", TOOL_WIDTH),
    ("HorizontalLayout", "Toolbar_Clean2Layout", "", "", TOOL_WIDTH + ' visible="false"',
     [("Button", "Toolbar_Clean2", "清洗2", "Clean 2", "")]),
    ("Button", "Toolbar_Option", "设置", "Settings", TOOL_WIDTH),
]

ROW = 22
SETTINGS_WIDTH = 380
CAPTION_WIDTH = 104
UNIT_WIDTH = 34
STEP_WIDTH = 28


def title(zh, en, name):
    return ("Label", name, zh, en, 'height="20" bkcolor="#FFDCE3EC" textcolor="#FF1F3B5C" textpadding="6,0,0,0"')


PANEL = "#FFF7F7F7"


def caption(name, zh, en):
    # Opaque: rows named like a setting ("m_material", "m_print_pass_layout") are given its value
    # as their text by the set-up, which the caption covers.
    return ("Label", name + "_caption", zh, en,
            'width="%d" textpadding="2,0,0,0" bkcolor="%s"' % (CAPTION_WIDTH, PANEL))


def unit(name, text):
    return ("Label", name + "_unit", text, text, 'width="%d" textpadding="4,0,0,0"' % UNIT_WIDTH)


def row(children, name="", extra=""):
    attrs = ('height="%d" childpadding="4" ' % ROW) + extra
    return ("HorizontalLayout", name, "", "", attrs.strip(), children)


def steps(prefix):
    return [("Button", prefix + "_up", "+", "+", 'width="%d" tooltip="+1"' % STEP_WIDTH),
            ("Button", prefix + "_down", "-", "-", 'width="%d" tooltip="-1"' % STEP_WIDTH)]


# The settings column, grouped as the operator works: the job's state, the print settings, the
# calibration values, the media feed, the machine's dialogs and the message log. Each field has its
# name on the left and its unit on the right. "trim_btn" and "adjusted_two_way_btn" are the
# captions of their fields (the window enables and disables them with the fields);
# "persent_btn" is the row of the custom feather strength, shown with the custom option, and
# "continue_width_btn" the media width row that the start-up shows.
SETTINGS = [
    title("作业", "Job", "group_job"),
    ("Label", "status", "就绪", "Ready", 'height="%d" textpadding="2,0,0,0"' % ROW),
    row([caption("print_time", "打印用时", "Print time"), ("Label", "print_time", "00:00:00", "00:00:00", "")]),
    title("打印设置", "Print settings", "group_print"),
    row([caption("m_print_speed", "打印速度", "Print speed"), ("Combo", "m_print_speed", "", "", "", "speed")]),
    row([caption("m_print_vsd", "波形", "Waveform"), ("Combo", "m_print_vsd", "", "", "", "vsd"),
         ("Option", "m_print_vsd_config", "波形配置", "Waveform config", 'width="124"')]),
    row([caption("m_print_pass", "Pass数", "Passes"), ("Combo", "m_print_pass", "", "", "", "pass")],
        "m_print_pass_layout"),
    row([caption("m_print_material_type", "介质", "Media"), ("Combo", "m_print_material_type", "", "", "")],
        "m_material"),
    row([caption("m_print_direction", "打印方向", "Direction"), ("Combo", "m_print_direction", "", "", "")]),
    row([caption("m_prn_channel", "颜色通道", "Colour channel"), ("Combo", "m_prn_channel", "", "", "")]),
    row([caption("m_print_feather_option", "羽化", "Feathering"), ("Combo", "m_print_feather_option", "", "", "")]),
    row([caption("custorm_persent", "羽化强度", "Feather level"), ("Edit", "custorm_persent", "", "", ""),
         unit("custorm_persent", "%")] + steps("persent"), "persent_btn", 'visible="false"'),
    title("校准", "Calibration", "group_calibration"),
    row([caption("x_orgin", "X起始位置", "X origin"), ("Edit", "x_orgin", "", "", ""), unit("x_orgin", "mm"),
         ("Control", "", "", "", 'width="%d"' % (2 * STEP_WIDTH + 4))]),
    row([("Label", "trim_btn", "步进补偿", "Step trim", 'width="%d" textpadding="2,0,0,0"' % CAPTION_WIDTH),
         ("Edit", "trim", "", "", ""), ("Control", "", "", "", 'width="%d"' % UNIT_WIDTH)] + steps("trim")),
    row([caption("step_fine_turn", "步进微调", "Step fine-tune"), ("Edit", "step_fine_turn", "", "", ""),
         ("Control", "", "", "", 'width="%d"' % (UNIT_WIDTH + 2 * STEP_WIDTH + 8))]),
    row([("Label", "adjusted_two_way_btn", "双向校准", "Bidirectional",
          'width="%d" textpadding="2,0,0,0"' % CAPTION_WIDTH),
         ("Edit", "adjusted_two_way", "", "", ""), ("Control", "", "", "", 'width="%d"' % UNIT_WIDTH)] +
        steps("adjusted_two_way")),
    title("进纸", "Media feed", "group_feed"),
    row([caption("continue_width", "介质宽度", "Media width"), ("Edit", "continue_width", "", "", ""),
         unit("continue_width", "mm"), ("Control", "", "", "", 'width="%d"' % (2 * STEP_WIDTH + 4))],
        "continue_width_btn", 'visible="false"'),
    row([caption("y_move", "走纸距离", "Feed length"), ("Edit", "y_move", "", "", ""), unit("y_move", "mm"),
         ("Button", "y_move_btn", "走纸", "Feed", 'width="48"'),
         ("Button", "y_move_stop_btn", "停止", "Stop", 'width="48"')], "y_move_layout"),
    title("设备", "Machine", "group_machine"),
    # "wendu_config" is also the temperature setting of the boards: the set-up shows its value
    # there, so the button has its name beside it; a click opens the temperature dialog.
    row([caption("wendu_config", "温度设置", "Temperature"), ("Button", "wendu_config", "温度", "Temperature", "")]),
    # One row of the machine's dialogs; the buttons of other machines' parts are hidden by the
    # set-up and leave their share to the others.
    ("HorizontalLayout", "", "", "", 'height="28" childpadding="3" inset="0,2,0,0"',
     [("Button", "printer_config", "打印机设置", "Printer", ""),
      ("Button", "config_btn", "配置", "Configuration", ""),
      ("Button", "calibration_btn", "校准", "Calibration", ""),
      ("Button", "printerstatus_btn", "状态", "Status", ""),
      ("Button", "network_config", "网络", "Network", ""),
      ("Button", "spary_btn", "闪喷", "Flash spray", ""),
      ("Button", "m_print_vsd_btn", "波形", "Waveform", ""),
      ("Button", "m_print_vsd_config_btn", "波形设置", "Waveforms", ""),
      ("Button", "vsd_path_config", "波形路径", "Waveform path", ""),
      ("Control", "vsd_path_config_line", "", "", 'width="1"'),
      ("Button", "m_dry_mode_btn", "烘干模式", "Dryer mode", ""),
      ("Button", "m_dry_level_btn", "烘干档位", "Dryer level", ""),
      ("Button", "m_dry_air_volume_btn", "风量", "Air volume", ""),
      ("Button", "front_sucking", "前吸风", "Front suction", ""),
      ("Button", "after_sucking", "后吸风", "Rear suction", "")]),
    title("消息", "Messages", "group_messages"),
    ("RichEdit", "log_text", "", "", 'readonly="true"'),
]
# The summary light, then one light per linked board: the set-up shows the lights of the boards
# in use, so the others stay hidden.
STATUS = ([("Label", "statusled", "离线", "Offline", 'bkcolor="#FFFF0000" width="160" align="center"'),
           ("Label", "statusledmodbus", "PLC", "PLC", 'width="60" align="center"'),
           ("Label", "statusledcamera", "相机", "Camera", 'width="60" align="center"')] +
          [("Label", "statusled%d" % i, "系统%d" % (i + 1), "System%d" % (i + 1),
            'width="80" align="center"' + ("" if i == 0 else ' visible="false"'))
           for i in range(8)])
# The network adapter the boards are on, at the status bar's end.
ADAPTER = [("Label", "Toolbar_MAC_caption", "网卡", "Adapter", 'width="64" align="right" textpadding="0,0,6,0"'),
           ("Combo", "Toolbar_MAC", "", "", 'width="72"', "mac")]
# The selected job's details, in their own panel under the job list: rows of (caption, value
# control) pairs; the value controls are the names the window writes.
DETAILS = [
    [("尺寸", "Size", "prn_size"), ("打印长度", "Length", "print_length")],
    [("面积", "Area", "print_area"), ("已打印份数", "Copies printed", "print_count")],
    [("Pass数", "Passes", "pass_num"), ("颜色数", "Colours", "color_count")],
    [("灰度位数", "Bits per pixel", "prn_gamma"), ("文件", "File", "prn_path")],
]
DETAILS_TITLE = ("作业信息", "Job details")
DETAILS_ROW_HEIGHT = 24
DETAILS_CAPTION_WIDTH = 120


def details_panel(english, indent):
    pad = " " * indent
    rows = len(DETAILS) + 1
    out = ['%s<VerticalLayout name="job_details" height="%d" bkcolor="#FFFFFFFF" bordercolor="#FFA0A0A0" '
           'bordersize="1">\n' % (pad, rows * DETAILS_ROW_HEIGHT + 2),
           '%s  <Label name="job_details_title" text="%s" height="%d" bkcolor="#FFE3E3E3" textpadding="6,0,0,0"/>\n'
           % (pad, DETAILS_TITLE[1 if english else 0], DETAILS_ROW_HEIGHT)]
    for row in DETAILS:
        out.append('%s  <HorizontalLayout height="%d">\n' % (pad, DETAILS_ROW_HEIGHT))
        for zh, en, name in row:
            out.append('%s    <Label name="%s_caption" text="%s:" width="%d" textpadding="6,0,0,0" '
                       'textcolor="#FF505050"/>\n' % (pad, name, esc(en if english else zh), DETAILS_CAPTION_WIDTH))
            out.append('%s    <Label name="%s" text=""/>\n' % (pad, name))
        out.append('%s  </HorizontalLayout>\n' % pad)
    out.append('%s</VerticalLayout>\n' % pad)
    return "".join(out)


COLUMNS_ZH = ["", "名称", "尺寸(mm)", "", "Pass", "模式", "X份数", "Y份数", "面积", "状态", "位数", "路径", "值"]
COLUMNS_EN = ["", "Name", "Size (mm)", "", "Pass", "Mode", "Copies X", "Copies Y", "Area", "Status", "Bits",
              "Path", "Value"]
# Column 3 holds no job value: it keeps its number for the row's columns and stays hidden.
HIDDEN_COLUMNS = (3,)
ITEMS = {
    "mac": ["0", "1", "2", "3"],
    "speed": ["1", "2", "3", "4"],
    "vsd": ["1", "2", "3", "4", "5", "6", "7", "8"],
    "pass": ["1pass", "2pass", "3pass", "4pass", "5pass", "6pass", "7pass", "8pass"],
}


def esc(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


def control(entry, english, indent):
    tag, name, zh, en, extra = entry[:5]
    pad = " " * indent
    text = en if english else zh
    attrs = 'name="%s"' % name if name else ""
    if text:
        attrs += ' text="%s"' % esc(text)
    if extra:
        attrs += " " + extra
    attrs = attrs.strip()
    inner = entry[5] if len(entry) > 5 else None
    if isinstance(inner, str):
        items = "".join('%s  <ListLabelElement text="%s"/>\n' % (pad, i) for i in ITEMS[inner])
        return "%s<%s %s>\n%s%s</%s>\n" % (pad, tag, attrs, items, pad, tag)
    if inner:
        body = "".join(control(c, english, indent + 2) for c in inner)
        return "%s<%s %s>\n%s%s</%s>\n" % (pad, tag, attrs, body, pad, tag)
    return "%s<%s %s/>\n" % (pad, tag, attrs)


def layout(english):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
           "<!-- Generated by make_quenlo_skin.py: the main window (%s). -->\n" % ("English" if english else "Chinese"),
           '<Window size="1280,800" caption="0,0,0,40">\n',
           '  <VerticalLayout name="root" bkcolor="#FFF0F0F0">\n',
           '    <HorizontalLayout name="caption_bar" height="40" inset="0,4,4,4" childpadding="2">\n']
    out += [control(c, english, 6) for c in CAPTION]
    out.append('    </HorizontalLayout>\n    <HorizontalLayout name="toolbar" height="70" inset="4,2,4,2" childpadding="2">\n')
    out += [control(c, english, 6) for c in TOOLBAR]
    out.append('    </HorizontalLayout>\n    <HorizontalLayout name="h_total" inset="4,2,4,2" childpadding="4">\n'
               '      <VerticalLayout name="v_total" childpadding="4">\n'
               '        <HorizontalLayout name="h_task_list">\n'
               '          <List name="task_list">\n            <ListHeader>\n')
    for i, text in enumerate(COLUMNS_EN if english else COLUMNS_ZH):
        attrs = ' name="task_list_check" checkbox="true"' if i == 0 else ""
        if i in HIDDEN_COLUMNS:
            attrs += ' visible="false"'
        out.append('              <ListHeaderItem%s text="%s"/>\n' % (attrs, text))
    out.append('            </ListHeader>\n          </List>\n        </HorizontalLayout>\n')
    out.append(details_panel(english, 8))
    out.append('        <VerticalLayout name="v_preview">\n'
               '          <PreviewUI name="preview"/>\n'
               '          <Label name="loading" text="%s"/>\n'
               '        </VerticalLayout>\n      </VerticalLayout>\n'
               '      <VerticalLayout name="h_preview" width="%d" bkcolor="%s" bordercolor="#FFA0A0A0" bordersize="1">\n'
               '        <TabLayout name="tab_main">\n'
               '          <VerticalLayout name="settings_page" inset="6,4,6,4" childpadding="2">\n' % ("Loading..." if english else "加载中...", SETTINGS_WIDTH, PANEL))
    out += [control(c, english, 12) for c in SETTINGS]
    out.append('          </VerticalLayout>\n        </TabLayout>\n      </VerticalLayout>\n    </HorizontalLayout>\n'
               '    <HorizontalLayout name="status_bar" height="30" childpadding="2" inset="2,3,2,3">\n')
    out += [control(c, english, 6) for c in STATUS]
    out.append('      <BorderContainer name="progress_ring"/>\n')
    out += [control(c, english, 6) for c in ADAPTER]
    out.append(               '    </HorizontalLayout>\n  </VerticalLayout>\n</Window>\n')
    return "".join(out)


def png(rgb):
    """A 70 x 66 single-colour PNG."""
    w, h = 70, 66
    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    for name, english in (("main_cn.xml", False), ("main_en.xml", True)):
        with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(layout(english))
    images = {"Toolbar_PauseJob.png": (230, 160, 0), "Toolbar_PauseJob.png.bmp": (160, 160, 160),
              "Toolbar_ResumeJob.png": (0, 170, 60), "Toolbar_ResumeJob.png.bmp": (150, 150, 150)}
    for name, rgb in images.items():
        with open(os.path.join(OUT, "Image", name), "wb") as f:
            f.write(png(rgb))


if __name__ == "__main__":
    main()
