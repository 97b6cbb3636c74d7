/*
 * Decides which main-window controls get a hover hint and what text it shows, then wires them to
 * the hint windows. Texts come from kHoverTexts, keyed by area and caption. A control's area comes
 * from its object name in kNamedControls or from its nearest ancestor panel in kAreaPanels.
 * installHoverHints walks a widget tree, stores each text in a dynamic property and installs one
 * shared HoverFilter per HintWindows, which reads that property back on enter, leave and press.
 */
#include "shell/hint_hover.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "shell/item_hint_windows.h"

namespace kvm {

namespace {

// One hover text for a caption within an area; entries under Any serve the whole window and act as
// the fallback.
struct Entry {
    HintArea area;
    const char* caption;
    const char* text;
};

// The first entry matching both area and caption wins.
const Entry kHoverTexts[] = {
    {HintArea::Any, "添加相片", "支持多个相片文件一起添加使用"},
    {HintArea::Any, "添加音乐", "支持多个音乐文件一起添加使用"},
    {HintArea::Any, "添加歌词", "支持多个歌词文件一起添加使用"},
    {HintArea::Any, "相册长度", "相册长度以相片时间长度为准(音乐在相册结束时截止), 或以音乐时间长度为准(相片可随节拍切换)"},
    {HintArea::Any, "文字特效", "支持多条文字特效,支持指定时间显示,颜色,字体,大小,字型等设置"},
    {HintArea::Any, "画面特效", "支持多条画面特效,支持指定时间显示"},
    {HintArea::Any, "其它设置", "支持PAL,NTSC电视制式,画质效果支持一般画质,高清画质"},
    {HintArea::Any, "VCD", "画面效果最高达到1280*720"},
    {HintArea::Any, "SVCD", "画面效果最高达到1280*720"},
    {HintArea::Any, "DVD", "画面效果最高达到1920*1080"},
    {HintArea::Any, "AVI", "画面效果最高达到1920*1080"},
    {HintArea::Any, "MP4", "画面效果最高达到1920*1080, 适合手机、电视和网络分享"},
    {HintArea::Any, "序列图", "生成序列图片, 支持输出JPG,BMP,TGA,PCX, 画面效果最高达到1920*1080"},
    {HintArea::Any, "歌词制作", "LRC歌词制作,支持导入txt文件,lrc文件,更改歌词时间,预览歌词"},
    {HintArea::Any, "相册预览", "连同音乐、歌词和特效播放整个相册, 和制作出来的视频一样 (Ctrl+P)"},
    {HintArea::Any, "相片区域", "显示相片文件的缩略图区域"},
    {HintArea::Any, "音乐区域", "显示音乐文件的缩略图区域"},
    {HintArea::Any, "歌词区域", "显示歌词文件的缩略图区域"},
    {HintArea::Any, "网站模板", "打开此软件的网站模板页面"},

    {HintArea::Photo, "图标", "相片缩略图"},
    {HintArea::Photo, "列表", "相片列表"},
    {HintArea::Photo, "删除", "删除单个相片"},
    {HintArea::Photo, "全删", "删除全部相片"},

    {HintArea::Music, "图标", "音乐缩略图"},
    {HintArea::Music, "列表", "音乐列表"},
    {HintArea::Music, "删除", "删除单个音乐"},
    {HintArea::Music, "全删", "删除全部音乐"},
    {HintArea::Music, "绑定", "绑定歌词文件"},
    {HintArea::Music, "解绑", "解除绑定的歌词文件"},
    {HintArea::Music, "全解绑", "解除全部绑定的歌词文件"},
    {HintArea::Music, "自动绑", "自动绑定全部歌词文件"},
    {HintArea::Music, "音乐预览", "预览音乐文件"},

    {HintArea::Lyric, "图标", "歌词缩略图"},
    {HintArea::Lyric, "列表", "歌词列表"},
    {HintArea::Lyric, "删除", "删除单个歌词"},
    {HintArea::Lyric, "全删", "删除全部歌词"},
    {HintArea::Lyric, "绑定", "绑定音乐文件"},
    {HintArea::Lyric, "解绑", "解除绑定的音乐文件"},
    {HintArea::Lyric, "全解绑", "解除全部绑定的音乐文件"},
    {HintArea::Lyric, "自动绑", "自动绑定全部音乐文件"},
    {HintArea::Lyric, "歌词设置", "对歌词进行设置,例如:歌词位置,大小,颜色,类型等等"},
    {HintArea::Lyric, "歌词预览", "预览歌词文件"},
};

// Controls known by name whatever their caption reads.
struct NamedControl {
    const char* name;
    HintArea area;
    const char* caption;
};
// These names are matched before any caption, so for example "geci_2" gets the lyric text for
// "自动绑" whatever its own caption reads.
const NamedControl kNamedControls[] = {
    {"Label_xiangpianquyu", HintArea::Any, "相片区域"},
    {"Label_yinyuequyu", HintArea::Any, "音乐区域"},
    {"Label_geciquyu", HintArea::Any, "歌词区域"},
    {"Label_wangzhanmoban", HintArea::Any, "网站模板"},
    {"yinyue_0", HintArea::Music, "绑定"},
    {"yinyue_1", HintArea::Music, "解绑"},
    {"yinyue_2", HintArea::Music, "自动绑"},
    {"yinyue_3", HintArea::Music, "全解绑"},
    {"geci_0", HintArea::Lyric, "绑定"},
    {"geci_1", HintArea::Lyric, "解绑"},
    {"geci_2", HintArea::Lyric, "自动绑"},
    {"geci_3", HintArea::Lyric, "全解绑"},
    {"geci_shezhi", HintArea::Lyric, "歌词设置"},
};

// The panels whose buttons belong to one area: the right-hand information
// panels and the media area panels.
struct AreaPanel {
    const char* name;
    HintArea area;
};
// areaOf compares each ancestor's object name with these names.
const AreaPanel kAreaPanels[] = {
    {"suiPanel_youbian_xiangpianshuliang", HintArea::Photo},
    {"suiPanel_youbian_yinyue", HintArea::Music},
    {"suiPanel_youbian_gecishuliang", HintArea::Lyric},
    {"Panel_xianshikuang", HintArea::Photo},
    {"Panel_xianshikuang_yinyue", HintArea::Music},
    {"Panel_xianshikuang_geci", HintArea::Lyric},
};

// Indexed by hot spot number, so only 0 to 3 are valid.
const char* const kTitleHints[] = {"退出软件", "全屏", "窗体放大", "启动窗体"};

// A control carrying this property counts as hinted even if its text is empty.
const char* const kHintProperty = "kvmHoverHint";
// filterFor finds an already created filter among the host's direct children by this name.
const char* const kFilterName = "kvmHoverHintFilter";

// The search starts at the parent, not the widget itself; the nearest named ancestor decides, and
// a widget with none is Any.
HintArea areaOf(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        const QString name = w->objectName();
        for (const AreaPanel& p : kAreaPanels)
            if (name == QLatin1String(p.name)) return p.area;
    }
    return HintArea::Any;
}

// Shows the text hint when the mouse enters a control that carries one, and
// fades it out when the mouse leaves or presses it.
class HoverFilter : public QObject {
public:
    HoverFilter(HintWindows& hints, QObject* parent) : QObject(parent), hints_(hints) {
        setObjectName(QLatin1String(kFilterName));
    }

    // Enter with an empty stored text shows nothing; leave and press fade out only on controls
    // with the property set.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter: {
            const QString text = watched->property(kHintProperty).toString();
            if (!text.isEmpty()) hints_.showTextHint(text);
            break;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->property(kHintProperty).isValid()) hints_.startFadeOut();
            break;
        default: break;
        }
        // Returning false lets every event continue to the control, so clicks still reach it.
        return false;
    }

private:
    HintWindows& hints_;
};

// One filter per set of hint windows, living as long as they do, so that
// installing again adds no second hint and no control calls into windows
// that are gone.
HoverFilter* filterFor(HintWindows& hints) {
    QObject& host = hints.filterHost();
    if (auto* f = host.findChild<HoverFilter*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly)) return f;
    return new HoverFilter(hints, &host);
}

// Only buttons and labels have captions here; trimming lets captions padded with spaces still
// match the table.
QString captionOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().trimmed();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().trimmed();
    return {};
}

}  // namespace

// Example: (Music, "删除") finds "删除单个音乐"; (Photo, "添加相片") has no Photo entry, so the function
// recurses once with Any and finds the shared text.
QString hoverHintText(HintArea area, const QString& caption) {
    for (const Entry& e : kHoverTexts)
        if (e.area == area && caption == QString::fromUtf8(e.caption)) return QString::fromUtf8(e.text);
    // Stops the recursion, so at most two table scans are made.
    if (area == HintArea::Any) return {};
    return hoverHintText(HintArea::Any, caption);
}

QString titleHintText(int hotSpot) {
    // std::size gives 4 here, so a negative index or one of 4 or more yields an empty string.
    if (hotSpot < 0 || hotSpot >= static_cast<int>(std::size(kTitleHints))) return {};
    return QString::fromUtf8(kTitleHints[hotSpot]);
}

QString hoverHintFor(const QWidget* widget) {
    if (!widget) return {};
    const QString name = widget->objectName();
    for (const NamedControl& c : kNamedControls)
        if (name == QLatin1String(c.name)) return hoverHintText(c.area, QString::fromUtf8(c.caption));
    const QString caption = captionOf(widget);
    if (caption.isEmpty()) return {};
    // The window-wide controls are named by their caption; a label that only
    // happens to read the same (a panel heading) gets no hint.
    if (name == caption) {
        const QString text = hoverHintText(HintArea::Any, caption);
        if (!text.isEmpty()) return text;
    }
    // Beyond that, only buttons get area-specific texts; a label is never hinted by its panel.
    if (!qobject_cast<const QAbstractButton*>(widget)) return {};
    const HintArea area = areaOf(widget);
    // A button outside every area panel gets no area text, even if its caption appears in an area
    // table.
    if (area == HintArea::Any) return {};
    return hoverHintText(area, caption);
}

void attachHoverHint(QWidget* control, const QString& text, HintWindows& hints) {
    if (!control) return;
    // The property stays set, so installHoverHints keeps counting this control even when
    // hoverHintFor finds no text for it.
    control->setProperty(kHintProperty, text);
    control->installEventFilter(filterFor(hints));
}

// Returns 0 for a null root; findChildren searches all descendants but not root itself.
int installHoverHints(QWidget* root, HintWindows& hints) {
    if (!root) return 0;
    HoverFilter* filter = filterFor(hints);
    int count = 0;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString text = hoverHintFor(w);
        if (text.isEmpty()) {
            // A control hinted earlier keeps its old text and filter and is still counted.
            if (w->property(kHintProperty).isValid()) ++count;
            continue;
        }
        // Overwrites any earlier text, so calling again picks up captions that have changed.
        w->setProperty(kHintProperty, text);
        // Installing the same filter again only moves it to the front.
        w->installEventFilter(filter);
        ++count;
    }
    return count;
}

}  // namespace kvm
