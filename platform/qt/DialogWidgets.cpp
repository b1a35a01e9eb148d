/*
 * Builds Qt widgets for the controls of a dialog model and keeps both in step. MakeDialogWidget
 * creates the widget for a control's kind and connects its signals; user actions go through Input
 * to a DialogInput on the model, after which the context's refresh runs. UpdateDialogWidget
 * carries the other direction, model to widget, under a Syncing guard that makes Input ignore the
 * signals the setters raise. The model is the master: what a widget shows is corrected from it.
 * The context and the controls must outlive the widgets, which keep references or pointers to
 * them.
 */
#include "platform/qt/DialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/DialogControlLook.h"
#include "platform/qt/OwnerDrawInput.h"
#include "platform/qt/SkinClasses.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"

namespace platform::qt {
namespace {

using namespace platform::ui;

constexpr char kControlProperty[] = "zorvikDialogControl";

QString Q(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

// Stored as an integer in a dynamic property; DialogControlOf casts it back to the same pointer.
// The widget does not own the control.
void Bind(QWidget& widget, DialogControl& control) {
  widget.setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&control)));
}

// Runs input on the dialog unless the widgets are being brought in step, then shows the model.
template <class Fn>
void Input(DialogWidgetContext& context, Fn&& fn) {
  // Without this a setter such as setValue would come back as user input: valueChanged, Input,
  // refresh and the same setter again.
  if (context.syncing) return;
  DialogInput input(context.dialog);
  fn(input);
  // Runs even when the input changed nothing in the model, so a widget that Qt has already altered
  // is set back to the model's state.
  if (context.refresh) context.refresh();
}

// Restores the earlier value instead of false, so a guard inside another does not end the outer
// one early.
class Syncing {
 public:
  explicit Syncing(DialogWidgetContext& context) : context_(context), previous_(context.syncing) { context.syncing = true; }
  ~Syncing() { context_.syncing = previous_; }

 private:
  DialogWidgetContext& context_;
  bool previous_;
};

// Clicks on a static with "notify".
class StaticClicks : public QObject {
 public:
  StaticClicks(DialogWidgetContext& context, int id, QObject* parent) : QObject(parent), context_(context), id_(id) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      Input(context_, [this](DialogInput& input) { input.Click(id_); });
    return false;
  }

 private:
  DialogWidgetContext& context_;
  int id_;
};

// A tab control: the tabs over a frame that holds the pages.
class TabFrame : public QWidget {
 public:
  explicit TabFrame(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) { bar->setDrawBase(false); }
  QTabBar* bar;

  // The strip of the tabs as the model places them (TabControl::GetItemRect); empty until known.
  QRect strip;

 protected:
  void resizeEvent(QResizeEvent*) override { PlaceBar(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // Before the strip is known the bar's size hint stands in; the -1 lets the frame start under
    // the bar's last row, as FrameRect does for a known strip.
    frame.rect = strip.isEmpty() ? rect().adjusted(0, bar->sizeHint().height() - 1, 0, 0) : FrameRect();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
  }

 public:
  // Gives the bar the whole side of the control, from the edge to the inner side of the strip.
  // QRect's right and bottom are the last pixel inside, hence the + 1: a strip at top 2 and 20
  // high has bottom 21 and makes the bar 22 high.
  void PlaceBar() {
    if (strip.isEmpty()) {
      bar->setGeometry(0, 0, width(), bar->sizeHint().height());
      return;
    }
    switch (bar->shape()) {
      case QTabBar::RoundedSouth: bar->setGeometry(0, strip.top(), width(), height() - strip.top()); break;
      case QTabBar::RoundedWest: bar->setGeometry(0, 0, strip.right() + 1, height()); break;
      case QTabBar::RoundedEast: bar->setGeometry(strip.left(), 0, width() - strip.left(), height()); break;
      default: bar->setGeometry(0, 0, width(), strip.bottom() + 1); break;
    }
  }
  // The frame and the bar overlap by one pixel line: with a strip bottom of 21 the bar covers rows
  // 0 to 21 and the frame begins at row 21. A change here has to go with PlaceBar.
  QRect FrameRect() const {
    switch (bar->shape()) {
      case QTabBar::RoundedSouth: return QRect(0, 0, width(), strip.top() + 1);
      case QTabBar::RoundedWest: return rect().adjusted(strip.right(), 0, 0, 0);
      case QTabBar::RoundedEast: return QRect(0, 0, strip.left() + 1, height());
      default: return rect().adjusted(0, strip.bottom(), 0, 0);
    }
  }
};

QWidget* MakeStatic(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  auto* label = new QLabel(parent);
  const uint32_t style = control.GetStyle();
  const uint32_t type = style & SS_TYPEMASK;
  label->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                      ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
  // Left, centred and right statics are types 0 to 2 and wrap; the higher types, such as
  // SS_LEFTNOWORDWRAP, do not.
  label->setWordWrap(type <= SS_RIGHT);
  if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A static with a negative id, such as IDC_STATIC (-1), has no id of its own to report.
  if ((style & SS_NOTIFY) && control.GetDlgCtrlID() >= 0)
    label->installEventFilter(new StaticClicks(context, control.GetDlgCtrlID(), label));
  return label;
}

// An owner-drawn push button: the model's drawer paints it (the display's face without one).
class OwnerDrawButton : public QPushButton {
 public:
  // Keeps a reference to the model, which is asked for a picture at each paint; nothing is cached
  // here.
  OwnerDrawButton(QWidget* parent, const ButtonControl& model) : QPushButton(parent), model_(model) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    const platform::gfx::Bitmap picture = model_.DrawItem(OwnerDrawState{width(), height(), !isEnabled(), isDown()});
    if (picture.IsNull()) {
      QPushButton::paintEvent(event);
      return;
    }
    QPainter painter(this);
    // Source mode copies the picture's pixels with their alpha instead of blending them over what
    // is there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture.Image());
  }

 private:
  const ButtonControl& model_;
};

QWidget* MakeButton(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  QAbstractButton* button = nullptr;
  switch (control.GetKind()) {
    case ControlKind::CheckBox: {
      auto* check = new QCheckBox(parent);
      check->setTristate((control.GetStyle() & BS_TYPEMASK) == BS_AUTO3STATE);
      button = check;
      break;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(parent);
      radio->setAutoExclusive(false);  // the dialog clears the others of the group
      button = radio;
      break;
    }
    default: {
      auto* push = (control.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW
                       ? new OwnerDrawButton(parent, static_cast<const ButtonControl&>(control))
                       : new QPushButton(parent);
      // OwnerDrawButton has no Q_OBJECT, so qobject_cast cannot tell it from a QPushButton;
      // UpdateDialogWidget uses dynamic_cast for the same reason.
      if (dynamic_cast<OwnerDrawButton*>(push) != nullptr) ForwardOwnerDrawInput(context, id, *push);
      push->setAutoDefault(false);  // Enter goes to the dialog
      push->setDefault((control.GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      button = push;
      break;
    }
  }
  // setChecked and setCheckState do not raise clicked, so updates from the model do not come
  // through here. Qt has toggled a check box by now; the model decides, and the refresh brings the
  // widget to its state.
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [&context, id] { Input(context, [id](DialogInput& input) { input.Click(id); }); });
  return button;
}

// The two edit widgets differ: QPlainTextEdit raises textChanged for setPlainText too and depends
// on the syncing check in Input, while QLineEdit's textEdited reports the user's edits only.
QWidget* MakeEdit(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  const uint32_t style = control.GetStyle();
  if (style & ES_MULTILINE) {
    auto* edit = new QPlainTextEdit(parent);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&context, edit, id] {
      Input(context, [&](DialogInput& input) { input.EnterText(id, edit->toPlainText().toStdU16String()); });
    });
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  edit->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
  if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [&context, id](const QString& text) {
    Input(context, [&](DialogInput& input) { input.EnterText(id, text.toStdU16String()); });
  });
  return edit;
}

QWidget* MakeCombo(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  auto* combo = new QComboBox(parent);
  // The drop-down list type is the one without a text field, so lineEdit() below is null for it
  // and typed text is connected only for the others.
  combo->setEditable((control.GetStyle() & CBS_TYPEMASK) != CBS_DROPDOWNLIST);
  // activated is raised by a user's choice, also when the same item is chosen again, and not by
  // setCurrentIndex.
  QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [&context, id](int index) {
    Input(context, [&](DialogInput& input) { input.SelectItem(id, index); });
  });
  if (QLineEdit* field = combo->lineEdit()) {
    QObject::connect(field, &QLineEdit::textEdited, combo, [&context, id](const QString& text) {
      Input(context, [&](DialogInput& input) { input.EnterText(id, text.toStdU16String()); });
    });
  }
  return combo;
}

QWidget* MakeListBox(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  auto* list = new QListWidget(parent);
  const auto& box = static_cast<ListBoxControl&>(control);
  list->setSelectionMode(box.IsMultiSelect() ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  QObject::connect(list, &QListWidget::itemClicked, list, [&context, list, id](QListWidgetItem* item) {
    Input(context, [&](DialogInput& input) { input.SelectItem(id, list->row(item)); });
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [&context, list, id](QListWidgetItem* item) {
    Input(context, [&](DialogInput& input) { input.DoubleClickItem(id, list->row(item)); });
  });
  if (!box.IsMultiSelect()) {
    // Keys that move the current row select it, as in a list box.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [&context, &box, id](int row) {
      // A row of -1 comes when the list loses its current row, for example when it is emptied. A
      // row the model already has is not sent again.
      if (row >= 0 && box.GetCurSel() != row)
        Input(context, [&](DialogInput& input) { input.SelectItem(id, row); });
    });
  }
  return list;
}

QWidget* MakeReport(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode((control.GetStyle() & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                               : QAbstractItemView::ExtendedSelection);
  list->setHeaderHidden((control.GetStyle() & LVS_NOCOLUMNHEADER) != 0);
  // A stretched last column would take the free space instead of the width that UpdateReport sets
  // from the model.
  list->header()->setStretchLastSection(false);
  QObject::connect(list, &QTreeWidget::itemClicked, list, [&context, list, id](QTreeWidgetItem* item) {
    Input(context, [&](DialogInput& input) { input.SelectItem(id, list->indexOfTopLevelItem(item)); });
  });
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, [&context, list, id](QTreeWidgetItem* item) {
    Input(context, [&](DialogInput& input) { input.DoubleClickItem(id, list->indexOfTopLevelItem(item)); });
  });
  QObject::connect(list, &QTreeWidget::itemChanged, list, [&context, list, id](QTreeWidgetItem* item, int column) {
    // itemChanged reports any change of an item's data, not just the check box, which sits in
    // column 0. Changes made by UpdateReport are dropped in Input through the syncing flag.
    if (column != 0) return;
    Input(context, [&](DialogInput& input) {
      input.CheckItem(id, list->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
  });
  return list;
}

QWidget* MakeSlider(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  auto* slider = new QSlider((control.GetStyle() & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  if (control.GetStyle() & TBS_AUTOTICKS) slider->setTickPosition(QSlider::TicksBelow);
  // valueChanged is raised by setValue, and by setRange when it moves the value, so only the
  // syncing check keeps updates from looking like user moves.
  QObject::connect(slider, &QSlider::valueChanged, slider, [&context, id](int value) {
    Input(context, [&](DialogInput& input) { input.MoveSlider(id, value); });
  });
  return slider;
}

// The control shows no value of its own: two tool buttons send steps up or down.
// UpdateDialogWidget has nothing to refresh in it beyond the enabled state and the look.
QWidget* MakeSpin(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  const bool horizontal = (control.GetStyle() & UDS_HORZ) != 0;
  auto* spin = new QWidget(parent);
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(spin)) : new QVBoxLayout(spin);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Up (or right) first, as the arrows sit.
  for (bool up : {true, false}) {
    auto* arrow = new QToolButton(spin);
    arrow->setArrowType(horizontal ? (up ? Qt::RightArrow : Qt::LeftArrow) : (up ? Qt::UpArrow : Qt::DownArrow));
    // A held arrow raises clicked again and again, so each repeat is one ClickSpin.
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    // Ignored size hints let the arrows share whatever room the control has.
    arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (horizontal) {
      layout->insertWidget(up ? 1 : 0, arrow);
    } else {
      layout->addWidget(arrow);
    }
    QObject::connect(arrow, &QToolButton::clicked, arrow,
                     [&context, id, up] { Input(context, [&](DialogInput& input) { input.ClickSpin(id, up); }); });
  }
  return spin;
}

QWidget* MakeTab(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  auto* tab = new TabFrame(parent);
  // tabBarClicked gives -1 for a click beside the tabs. It comes from the mouse only, so
  // setCurrentIndex in UpdateTab does not raise it.
  QObject::connect(tab->bar, &QTabBar::tabBarClicked, tab, [&context, id](int index) {
    if (index >= 0) Input(context, [&](DialogInput& input) { input.SelectItem(id, index); });
  });
  return tab;
}

QWidget* MakeDate(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  const uint32_t style = control.GetStyle();
  auto* date = new QDateTimeEdit(parent);
  // DTS_TIMEFORMAT has more than one bit and contains DTS_UPDOWN, so the whole value is compared;
  // otherwise a date with DTS_UPDOWN alone would pass for a time.
  const bool time = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
  date->setDisplayFormat(time ? QStringLiteral("HH:mm:ss")
                              : (style & DTS_LONGDATEFORMAT) ? QStringLiteral("dddd, d MMMM yyyy")
                                                             : QStringLiteral("yyyy/M/d"));
  date->setCalendarPopup(!time && (style & DTS_UPDOWN) == 0);
  QObject::connect(date, &QDateTimeEdit::dateTimeChanged, date, [&context, id](const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    const DialogDateTime picked{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    Input(context, [&](DialogInput& input) { input.PickDate(id, picked); });
  });
  return date;
}

// Four line edits with dots between them in one frame. UpdateIpAddress finds the edits again by
// their object names, field0 to field3, so both places must use the same pattern.
QWidget* MakeIpAddress(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  const int id = control.GetDlgCtrlID();
  auto* box = new QFrame(parent);
  box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  box->setAutoFillBackground(true);
  box->setBackgroundRole(QPalette::Base);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(0);
  for (int field = 0; field < 4; ++field) {
    // The fields and dots are the control's own parts: the skin leaves them alone.
    if (field > 0) {
      auto* dot = new QLabel(QStringLiteral("."), box);
      SetSkinClass(*dot, "", 0);
      layout->addWidget(dot);
    }
    auto* edit = new QLineEdit(box);
    SetSkinClass(*edit, "", 0);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignHCenter);
    edit->setMaxLength(3);
    edit->setInputMask(QString());
    edit->setObjectName(QStringLiteral("field%1").arg(field));
    // Each field carries the control too, so DialogControlOf works for the field that has the
    // focus as well as for the box.
    Bind(*edit, control);
    layout->addWidget(edit, 1);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&context, id, field](const QString& text) {
      bool number = false;
      const int value = text.toInt(&number);
      // "12" goes in as 12; an emptied field or text that is not a number goes in as -1, the value
      // UpdateIpAddress shows as empty.
      Input(context, [&](DialogInput& input) { input.EnterIpField(id, field, text.isEmpty() || !number ? -1 : value); });
    });
  }
  return box;
}

// Compares all texts first, since clearing and refilling would drop the current item and the text
// typed in the field.
void UpdateCombo(QComboBox& combo, const ComboBoxControl& model) {
  QStringList texts;
  for (int i = 0; i < model.GetCount(); ++i) texts << Q(model.GetLBText(i));
  bool same = combo.count() == texts.size();
  for (int i = 0; same && i < combo.count(); ++i) same = combo.itemText(i) == texts[i];
  if (!same) {
    combo.clear();
    combo.addItems(texts);
  }
  // The index goes first: setCurrentIndex writes the item's text into an editable field, which the
  // model's window text then replaces. An index of -1 shows no item.
  if (combo.currentIndex() != model.GetCurSel()) combo.setCurrentIndex(model.GetCurSel());
  if (combo.isEditable() && combo.currentText() != Q(model.GetWindowText())) combo.setEditText(Q(model.GetWindowText()));
}

void UpdateListBox(QListWidget& list, const ListBoxControl& model) {
  QStringList texts;
  for (int i = 0; i < model.GetCount(); ++i) texts << Q(model.GetText(i));
  bool same = list.count() == texts.size();
  for (int i = 0; same && i < list.count(); ++i) same = list.item(i)->text() == texts[i];
  if (!same) {
    list.clear();
    list.addItems(texts);
  }
  for (int i = 0; i < list.count(); ++i) {
    // Compared with 1 rather than taken as true or false: in a Windows list box -1 is the error
    // answer.
    const bool selected = model.GetSel(i) == 1;
    if (list.item(i)->isSelected() != selected) list.item(i)->setSelected(selected);
  }
  const int current = model.GetCurSel();
  // NoUpdate moves the current row without touching the selection set in the loop above.
  if (list.currentRow() != current) list.setCurrentRow(current, QItemSelectionModel::NoUpdate);
}

void UpdateReport(QTreeWidget& list, const ReportListControl& model) {
  const int columns = std::max(1, model.GetColumnCount());
  if (list.columnCount() != columns) list.setColumnCount(columns);
  for (int c = 0; c < model.GetColumnCount(); ++c) {
    const ReportColumn column = model.GetColumn(c);
    if (list.headerItem()->text(c) != Q(column.text)) list.headerItem()->setText(c, Q(column.text));
    const Qt::Alignment align = column.format == LVCFMT_RIGHT ? Qt::AlignRight : column.format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    list.headerItem()->setTextAlignment(c, align | Qt::AlignVCenter);
    if (list.header()->sectionSize(c) != column.width && column.width > 0) list.header()->resizeSection(c, column.width);
  }
  const bool checks = (model.GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
  // Rows are reused in place: surplus ones go from the end, new ones are added blank, and the loop
  // below writes what differs. takeTopLevelItem hands the item over to the caller, hence the
  // delete.
  const int rows = model.GetItemCount();
  while (list.topLevelItemCount() > rows) delete list.takeTopLevelItem(list.topLevelItemCount() - 1);
  while (list.topLevelItemCount() < rows) list.addTopLevelItem(new QTreeWidgetItem());
  for (int r = 0; r < rows; ++r) {
    QTreeWidgetItem* item = list.topLevelItem(r);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | (checks ? Qt::ItemIsUserCheckable : Qt::NoItemFlags);
    if (item->flags() != flags) item->setFlags(flags);
    for (int c = 0; c < columns; ++c) {
      const QString text = Q(model.GetItemText(r, c));
      if (item->text(c) != text) item->setText(c, text);
    }
    if (checks) {
      const Qt::CheckState state = model.GetCheck(r) ? Qt::Checked : Qt::Unchecked;
      // A new item has no check data yet, and checkState reads that as Unchecked. Without the
      // isValid test an unchecked row would match and never get its box.
      if (!item->data(0, Qt::CheckStateRole).isValid() || item->checkState(0) != state) item->setCheckState(0, state);
    } else if (item->data(0, Qt::CheckStateRole).isValid()) {
      // A view draws a box wherever check data exists, so taking the boxes away means removing the
      // data.
      item->setData(0, Qt::CheckStateRole, QVariant());
    }
    const bool selected = (model.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    if (item->isSelected() != selected) item->setSelected(selected);
    if ((model.GetItemState(r, LVIS_FOCUSED) & LVIS_FOCUSED) != 0 && list.currentItem() != item)
      list.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  }
}

void UpdateTab(TabFrame& tab, const TabControl& model) {
  QTabBar& bar = *tab.bar;
  while (bar.count() > model.GetItemCount()) bar.removeTab(bar.count() - 1);
  while (bar.count() < model.GetItemCount()) bar.addTab(QString());
  for (int i = 0; i < bar.count(); ++i) {
    const QString text = Q(model.GetItem(i).text);
    if (bar.tabText(i) != text) bar.setTabText(i, text);
  }
  if (model.GetCurSel() >= 0 && bar.currentIndex() != model.GetCurSel()) bar.setCurrentIndex(model.GetCurSel());
  const uint32_t style = model.GetStyle();
  const QTabBar::Shape shape = (style & TCS_VERTICAL) ? ((style & TCS_RIGHT) ? QTabBar::RoundedEast : QTabBar::RoundedWest)
                               : (style & TCS_BOTTOM) ? QTabBar::RoundedSouth
                                                      : QTabBar::RoundedNorth;
  // Has to precede PlaceBar, which chooses the bar's side by the shape.
  if (bar.shape() != shape) bar.setShape(shape);
  // The first tab's rectangle gives the strip's depth for the whole bar; with no tabs the last
  // strip stays.
  if (model.GetItemCount() > 0) {
    const UiRect item = model.GetItemRect(0);
    tab.strip = QRect(item.left, item.top, item.right - item.left, item.bottom - item.top);
  }
  tab.PlaceBar();
  tab.update();
}

void UpdateDate(QDateTimeEdit& edit, const DatePickerControl& model) {
  DialogDateTime time;
  // Without a valid time in the model the widget keeps the last one shown.
  if (model.GetTime(time) != GDT_VALID) return;
  const QDateTime value(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
  if (edit.dateTime() != value) edit.setDateTime(value);
}

void UpdateIpAddress(QWidget& box, const IpAddressControl& model) {
  for (int field = 0; field < 4; ++field) {
    auto* edit = box.findChild<QLineEdit*>(QStringLiteral("field%1").arg(field));
    if (edit == nullptr) continue;
    const int value = model.GetField(field);
    // A negative value stands for an empty field, matching the -1 sent by MakeIpAddress.
    const QString text = value < 0 ? QString() : QString::number(value);
    if (edit->text() != text) edit->setText(text);
  }
}

}  // namespace

// Null for a null widget and for one that was never bound: the missing property reads as 0.
DialogControl* DialogControlOf(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  return reinterpret_cast<DialogControl*>(widget->property(kControlProperty).value<quintptr>());
}

// The new widget has no content yet: texts, values and states arrive with UpdateDialogWidget. A
// new control kind needs a case here, as the code after the switch relies on the widget being set.
QWidget* MakeDialogWidget(DialogWidgetContext& context, DialogControl& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.GetKind()) {
    case ControlKind::Static:
      widget = MakeStatic(context, control, parent);
      break;
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      widget = MakeButton(context, control, parent);
      break;
    case ControlKind::GroupBox:
      widget = new QGroupBox(parent);
      break;
    case ControlKind::Edit:
      widget = MakeEdit(context, control, parent);
      break;
    case ControlKind::ComboBox:
      widget = MakeCombo(context, control, parent);
      break;
    case ControlKind::ListBox:
      widget = MakeListBox(context, control, parent);
      break;
    case ControlKind::ReportList:
      widget = MakeReport(context, control, parent);
      break;
    case ControlKind::Progress: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      bar->setOrientation((control.GetStyle() & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
      widget = bar;
      break;
    }
    case ControlKind::Slider:
      widget = MakeSlider(context, control, parent);
      break;
    case ControlKind::Spin:
      widget = MakeSpin(context, control, parent);
      break;
    case ControlKind::Tab:
      widget = MakeTab(context, control, parent);
      break;
    case ControlKind::DatePicker:
      widget = MakeDate(context, control, parent);
      break;
    case ControlKind::IpAddress:
      widget = MakeIpAddress(context, control, parent);
      break;
  }
  // Has to be set before the widget is first shown, when the control skin picks its procedure by
  // class and style.
  SetSkinClass(*widget, control.GetClassName(), control.GetStyle());
  widget->setFocusPolicy(control.CanTakeFocus() ? Qt::StrongFocus : Qt::NoFocus);
  Bind(*widget, control);
  return widget;
}

// The static casts rely on the widget having been made by MakeDialogWidget for this same control.
void UpdateDialogWidget(DialogWidgetContext& context, QWidget& widget, const DialogControl& control) {
  // Held to the end of the function, as many of the setters below raise signals.
  Syncing syncing(context);
  if (widget.isEnabled() != control.IsWindowEnabled()) widget.setEnabled(control.IsWindowEnabled());
  ApplyControlLook(widget, control);
  const QString text = Q(control.GetWindowText());
  switch (control.GetKind()) {
    case ControlKind::Static: {
      auto& label = static_cast<QLabel&>(widget);
      if (label.text() != text) label.setText(text);
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      auto& button = static_cast<QAbstractButton&>(widget);
      if (button.text() != text) button.setText(text);
      if (dynamic_cast<OwnerDrawButton*>(&button) != nullptr) button.update();  // the drawer may have changed
      const int state = static_cast<const ButtonControl&>(control).GetCheck();
      if (auto* check = qobject_cast<QCheckBox*>(&button)) {
        const Qt::CheckState wanted = state == BST_CHECKED ? Qt::Checked : state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked;
        if (check->checkState() != wanted) check->setCheckState(wanted);
      } else if (button.isCheckable() && button.isChecked() != (state == BST_CHECKED)) {
        button.setChecked(state == BST_CHECKED);
      }
      break;
    }
    case ControlKind::GroupBox: {
      auto& group = static_cast<QGroupBox&>(widget);
      if (group.title() != text) group.setTitle(text);
      break;
    }
    case ControlKind::Edit: {
      const auto& edit = static_cast<const EditControl&>(control);
      if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        // setText moves the cursor to the end, so while the user types, an equal text must not be
        // set again.
        if (line->text() != text) line->setText(text);
        line->setReadOnly(edit.IsReadOnly());
        if (line->maxLength() != edit.GetLimitText()) line->setMaxLength(edit.GetLimitText());
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
        // setPlainText also clears the undo history, so it runs only for a real difference.
        if (plain->toPlainText() != text) plain->setPlainText(text);
        plain->setReadOnly(edit.IsReadOnly());
      }
      break;
    }
    case ControlKind::ComboBox:
      UpdateCombo(static_cast<QComboBox&>(widget), static_cast<const ComboBoxControl&>(control));
      break;
    case ControlKind::ListBox:
      UpdateListBox(static_cast<QListWidget&>(widget), static_cast<const ListBoxControl&>(control));
      break;
    case ControlKind::ReportList:
      UpdateReport(static_cast<QTreeWidget&>(widget), static_cast<const ReportListControl&>(control));
      break;
    case ControlKind::Progress:
    case ControlKind::Slider: {
      const auto& range = static_cast<const RangeControl&>(control);
      if (auto* bar = qobject_cast<QProgressBar*>(&widget)) {
        // The range goes first: QProgressBar ignores a value outside its range. With 0 to 100
        // still in force, a position of 150 meant for a new range of 0 to 200 would be lost.
        bar->setRange(range.GetRangeMin(), range.GetRangeMax());
        bar->setValue(range.GetPos());
      } else if (auto* slider = qobject_cast<QSlider*>(&widget)) {
        // The same order matters here, as QSlider would clamp the value to the old range.
        slider->setRange(range.GetRangeMin(), range.GetRangeMax());
        if (slider->value() != range.GetPos()) slider->setValue(range.GetPos());
      }
      break;
    }
    case ControlKind::Spin:
      break;
    case ControlKind::Tab:
      UpdateTab(static_cast<TabFrame&>(widget), static_cast<const TabControl&>(control));
      break;
    case ControlKind::DatePicker:
      UpdateDate(static_cast<QDateTimeEdit&>(widget), static_cast<const DatePickerControl&>(control));
      break;
    case ControlKind::IpAddress:
      UpdateIpAddress(widget, static_cast<const IpAddressControl&>(control));
      break;
  }
}

}  // namespace platform::qt
