#!/usr/bin/env python3
"""Writes the main window's skin (quenlo/main_cn.xml, quenlo/main_en.xml) from one control table,
so both languages always hold the same control names, and the pause button images."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "quenlo")

# (tag, name, Chinese text, English text, extra attributes)
CAPTION = [
    ("Label", "task_title", "就绪", "Ready", ""),
    ("Button", "file_menu", "文件", "File", ""),
    ("Button", "tool_menu", "工具", "Tools", ""),
    ("Button", "option_menu", "选项", "Options", ""),
    ("Button", "help_menu", "帮助", "Help", ""),
    ("Button", "history_menu", "历史", "History", ""),
    ("Button", "minbtn", "", "", 'tooltip="-"'),
    ("Button", "maxbtn", "", "", 'tooltip="+"'),
    ("Button", "restorebtn", "", "", 'visible="false"'),
    ("Button", "closebtn", "", "", 'tooltip="x"'),
]
TOOLBAR = [
    ("Button", "Toolbar_AddJob", "添加", "Add", ""),
    ("Button", "Toolbar_RemoveJob", "删除", "Remove", ""),
    ("Button", "Toolbar_StartPrint", "打印", "Print", ""),
    ("Button", "Toolbar_Pause", "暂停", "Pause",
     "normalimage=\"dest='0,0,70,66' res='Image/Toolbar_PauseJob.png'\" "
     "disabledimage=\"dest='0,0,70,66'  res='Image/Toolbar_PauseJob.png.bmp'\""),
    ("Button", "Toolbar_CancelJob", "取消", "Cancel", ""),
    ("Button", "Toolbar_MoveLeft", "左移", "Left", ""),
    ("Button", "Toolbar_MoveRight", "右移", "Right", ""),
    ("Button", "Toolbar_MoveUp_Y", "进纸", "Feed", ""),
    ("Button", "Toolbar_MoveDown_Y", "退纸", "Back", ""),
    ("Button", "Toolbar_GotoOrigin_X", "X原点", "X origin", ""),
    ("Button", "Toolbar_GotoOrigin_Y", "Y原点", "Y origin", ""),
    ("Button", "Toolbar_GotoEnd_Y", "Y终点", "Y end", ""),
    ("Button", "Toolbar_MoveUp_Z", "Z上", "Z up", ""),
    ("Button", "Toolbar_MoveDown_Z", "Z下", "Z down", ""),
    ("Button", "Toolbar_SetAsOrigin_X", "设为原点", "Set origin", ""),
    ("Button", "Toolbar_CheckNozzle", "喷头状态", "Nozzle check", ""),
    ("Button", "Toolbar_AutoMediaPosition", "测宽", "Media width", ""),
    ("Button", "Toolbar_Clean", "清洗", "Clean", ""),
    ("HorizontalLayout", "Toolbar_Clean2Layout", "", "", 'visible="false"',
     [("Button", "Toolbar_Clean2", "清洗2", "Clean 2", "")]),
    ("Button", "Toolbar_Option", "设置", "Settings", ""),
    ("Combo", "Toolbar_MAC", "", "", "", "mac"),
]
SETTINGS = [
    ("Label", "status", "就绪", "Ready", ""),
    ("Label", "print_time", "00:00:00", "00:00:00", ""),
    ("Combo", "m_print_speed", "", "", "", "speed"),
    ("Combo", "m_print_vsd", "", "", "", "vsd"),
    ("Button", "m_print_vsd_btn", "波形", "Waveform", ""),
    ("Button", "m_print_vsd_config_btn", "波形设置", "Waveform settings", ""),
    ("Option", "m_print_vsd_config", "波形配置", "Waveform config", ""),
    ("HorizontalLayout", "m_print_pass_layout", "", "", "",
     [("Combo", "m_print_pass", "", "", "", "pass")]),
    ("HorizontalLayout", "m_material", "", "", "",
     [("Combo", "m_print_material_type", "", "", "")]),
    ("Combo", "m_print_direction", "", "", ""),
    ("Combo", "m_prn_channel", "", "", ""),
    ("Combo", "m_print_feather_option", "", "", ""),
    ("Button", "persent_btn", "自定义", "Custom", 'visible="false"'),
    ("Edit", "custorm_persent", "", "", ""),
    ("Button", "persent_up", "+", "+", ""),
    ("Button", "persent_down", "-", "-", ""),
    ("Edit", "x_orgin", "", "", ""),
    ("Edit", "trim", "", "", ""),
    ("Button", "trim_btn", "步进", "Step", ""),
    ("Button", "trim_up", "+", "+", ""),
    ("Button", "trim_down", "-", "-", ""),
    ("Edit", "step_fine_turn", "", "", ""),
    ("Edit", "adjusted_two_way", "", "", ""),
    ("Button", "adjusted_two_way_btn", "双向", "Bidirection", ""),
    ("Button", "adjusted_two_way_up", "+", "+", ""),
    ("Button", "adjusted_two_way_down", "-", "-", ""),
    ("Button", "continue_width_btn", "连续宽度", "Continuous width", 'visible="false"'),
    ("Edit", "continue_width", "", "", ""),
    ("HorizontalLayout", "y_move_layout", "", "", "",
     [("Edit", "y_move", "", "", ""),
      ("Button", "y_move_btn", "走纸", "Move", ""),
      ("Button", "y_move_stop_btn", "停止", "Stop", "")]),
    ("Button", "printer_config", "打印机设置", "Printer settings", ""),
    ("Button", "network_config", "网络", "Network", ""),
    ("Button", "spary_btn", "闪喷", "Flash spray", ""),
    ("Button", "wendu_config", "温度", "Temperature", ""),
    ("Button", "config_btn", "配置", "Configuration", ""),
    ("Button", "calibration_btn", "校准", "Calibration", ""),
    ("Button", "printerstatus_btn", "状态", "Status", ""),
    ("Button", "vsd_path_config", "波形路径", "Waveform path", ""),
    ("Control", "vsd_path_config_line", "", "", ""),
    ("Button", "m_dry_mode_btn", "烘干模式", "Dryer mode", ""),
    ("Button", "m_dry_level_btn", "烘干档位", "Dryer level", ""),
    ("Button", "m_dry_air_volume_btn", "风量", "Air volume", ""),
    ("Button", "front_sucking", "前吸风", "Front suction", ""),
    ("Button", "after_sucking", "后吸风", "Rear suction", ""),
    ("RichEdit", "log_text", "", "", ""),
]
STATUS = ([("Label", "statusled", "离线", "Offline", 'bkcolor="#FFFF0000"'),
           ("Label", "statusledmodbus", "PLC", "PLC", ""),
           ("Label", "statusledcamera", "相机", "Camera", "")] +
          [("Label", "statusled%d" % i, "系统%d" % (i + 1), "System%d" % (i + 1), 'width="60"')
           for i in range(8)])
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
    attrs = 'name="%s"' % name
    if text:
        attrs += ' text="%s"' % esc(text)
    if extra:
        attrs += " " + extra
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
           '    <HorizontalLayout name="caption_bar" height="40">\n']
    out += [control(c, english, 6) for c in CAPTION]
    out.append('    </HorizontalLayout>\n    <HorizontalLayout name="toolbar" height="70">\n')
    out += [control(c, english, 6) for c in TOOLBAR]
    out.append('    </HorizontalLayout>\n    <HorizontalLayout name="h_total">\n'
               '      <VerticalLayout name="v_total">\n'
               '        <HorizontalLayout name="h_task_list">\n'
               '          <List name="task_list">\n            <ListHeader>\n')
    for i, text in enumerate(COLUMNS_EN if english else COLUMNS_ZH):
        attrs = ' name="task_list_check" checkbox="true"' if i == 0 else ""
        out.append('              <ListHeaderItem%s text="%s"/>\n' % (attrs, text))
    out.append('            </ListHeader>\n          </List>\n        </HorizontalLayout>\n')
    out.append(details_panel(english, 8))
    out.append('        <VerticalLayout name="v_preview">\n'
               '          <PreviewUI name="preview"/>\n'
               '          <Label name="loading" text="%s"/>\n'
               '        </VerticalLayout>\n      </VerticalLayout>\n'
               '      <VerticalLayout name="h_preview">\n'
               '        <TabLayout name="tab_main">\n'
               '          <VerticalLayout name="settings_page">\n' % ("Loading..." if english else "加载中..."))
    out += [control(c, english, 12) for c in SETTINGS]
    out.append('          </VerticalLayout>\n        </TabLayout>\n      </VerticalLayout>\n    </HorizontalLayout>\n'
               '    <HorizontalLayout name="status_bar" height="30">\n')
    out += [control(c, english, 6) for c in STATUS]
    out.append('      <BorderContainer name="progress_ring"/>\n'
               '    </HorizontalLayout>\n  </VerticalLayout>\n</Window>\n')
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
