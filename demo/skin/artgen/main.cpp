// zel-artgen: draws the demo skin's art at 1x and 2x ("name@2x.png"), and optionally a
// preview of the skin with its art and mock controls at their places.

#include "ArtKit.h"
#include "Pieces.h"
#include "Preview.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <functional>

using namespace artgen;

namespace {

// A fixed picture: its logical size and a painter that receives the painter, the device image and
// the scale.
struct Piece {
    QString name;
    QSize size;
    std::function<void(QPainter &, QImage &, int)> paint;
};

// Like Piece, but painted once for each button state.
struct Button {
    QString name;
    QSize size;
    std::function<void(QPainter &, QImage &, int, State)> paint;
};

QList<Piece> pieces()
{
    // Captures size and caption by value, so the returned painter stays valid after pieces()
    // returns.
    const auto panel = [](QSize size, const QString &caption) {
        return [size, caption](QPainter &p, QImage &, int) { PaintPanel(p, size, caption); };
    };
    return {
        {QStringLiteral("background"),
         {977, 656},
         [](QPainter &p, QImage &d, int s) {
             PaintBackground(p, d, s, {977, 656});
         }},
        {QStringLiteral("title"),
         {340, 56},
         [](QPainter &p, QImage &, int) {
             PaintTitlePlate(p, {340, 56});
         }},
        {QStringLiteral("panel_news"), {560, 404}, panel({560, 404}, QStringLiteral("新闻公告"))},
        {QStringLiteral("panel_servers"), {337, 236}, panel({337, 236}, QStringLiteral("选择服务器"))},
        {QStringLiteral("panel_status"), {560, 118}, panel({560, 118}, QString())},
        // The slots lie where the account and password edits sit: 42 and 80 below the top.
        {QStringLiteral("panel_login"),
         {337, 196},
         [](QPainter &p, QImage &, int) {
             PaintLoginPanel(p, {337, 196}, QStringLiteral("账号登录"), {42, 80}, 30);
         }},
    };
}

QList<Button> buttons()
{
    const auto plain = [](const QString &caption) {
        return [caption](QPainter &p, QImage &d, int s, State state) {
            // Divides the device image size by the scale to get the logical size. A 300x64 device
            // at scale 2 gives 150x32.
            PaintPlainButton(p, d.size() / s, state, caption);
        };
    };
    const auto glyph = [](Glyph g) {
        return
            [g](QPainter &p, QImage &d, int s, State state) { PaintGlyphButton(p, d.size() / s, state, g); };
    };
    return {
        {QStringLiteral("start"),
         {337, 72},
         [](QPainter &p, QImage &d, int s, State state) {
             PaintStartButton(p, d, s, {337, 72}, state, QStringLiteral("开始游戏"));
         }},
        {QStringLiteral("close"), {30, 30}, glyph(Glyph::Close)},
        {QStringLiteral("minimize"), {30, 30}, glyph(Glyph::Minimise)},
        {QStringLiteral("config"), {30, 30}, glyph(Glyph::Gear)},
        {QStringLiteral("resolution"), {22, 24}, glyph(Glyph::Chevron)},
        {QStringLiteral("register"), {150, 32}, plain(QStringLiteral("注册账号"))},
        {QStringLiteral("repair"), {150, 32}, plain(QStringLiteral("修复客户端"))},
        {QStringLiteral("homepage"), {84, 28}, plain(QStringLiteral("官方主页"))},
        {QStringLiteral("pay"), {84, 28}, plain(QStringLiteral("账号充值"))},
    };
}

bool save(const QImage &image, const QDir &dir, const QString &stem, int scale)
{
    const QString path = dir.filePath(stem + (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale))
                                      + QStringLiteral(".png"));
    // Unpremultiplied, so the file carries the plain per-pixel alpha; the density tells the
    // launcher which display scale the picture was drawn for.
    QImage file = image.convertToFormat(QImage::Format_ARGB32);
    // 96 dpi times the scale, converted to dots per metre: 3780 at scale 1 and 7559 at scale 2.
    const int dotsPerMeter = qRound(96 * scale / 0.0254);
    file.setDotsPerMeterX(dotsPerMeter);
    file.setDotsPerMeterY(dotsPerMeter);
    if (file.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "zel-artgen: cannot write %s\n", qPrintable(path));
    return false;
}

int usage()
{
    // Exit status 2 marks a usage error; I/O failures return 1.
    std::fprintf(stderr, "usage: zel-artgen ART_DIR [--preview SKIN.txt PREVIEW.png]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so no display is needed; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Accepts either just ART_DIR, or exactly four arguments with --preview second.
    if (args.size() != 1 && !(args.size() == 4 && args[1] == QStringLiteral("--preview")))
        return usage();
    const QDir dir(args[0]);
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "zel-artgen: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    // All 1x files are written before any 2x file. The first failed write exits with 1 and leaves
    // the files already written in place.
    for (const int scale : {1, 2}) {
        for (const Piece &piece : pieces())
            if (!save(Render(piece.size, scale, piece.paint), dir, piece.name, scale))
                return 1;
        for (const Button &button : buttons())
            for (const State state : {State::Normal, State::Hot, State::Down, State::Disabled}) {
                // The lambda captures button and state by reference, which is safe because Render
                // uses it before the loop moves on. Each of the four states is saved as its own
                // file.
                const QImage image = Render(
                    button.size, scale, [&](QPainter &p, QImage &d, int s) { button.paint(p, d, s, state); });
                if (!save(image, dir, button.name + StateSuffix(state), scale))
                    return 1;
            }
    }

    if (args.size() == 4) {
        const QString preview = args[3];
        QString error;
        for (const int scale : {1, 2}) {
            const QString out =
                scale == 1 ? preview
                           : QString(preview).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
            // The preview loads the art just written to dir, so it must run after the loops above.
            if (!WritePreview(args[2], dir, out, scale, &error)) {
                std::fprintf(stderr, "zel-artgen: preview: %s\n", qPrintable(error));
                return 1;
            }
        }
    }
    return 0;
}
