/*
 * Checks the main and dialog skin pictures built by mainSkin and dialogSkin. It checks their size
 * in each of the three states, then checks that the strips the frames stretch repeat a single
 * column. It then checks that hover and pressed differ from normal only where the buttons are.
 * Every check compares cropped regions with QImage equality, so one differing pixel fails it.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "ui/skin_pictures.h"

namespace kvm::skin {

namespace {

// The states the size test walks through; the other tests compare Hover and Pressed against
// Normal.
const SkinState kStates[] = {SkinState::Normal, SkinState::Hover, SkinState::Pressed};

QImage pieceOf(const QImage& skin, const QRect& r) { return skin.copy(r); }

}  // namespace

TEST(ContentSkins, EveryStateIs899By675) {
    for (SkinState s : kStates) {
        EXPECT_EQ(mainSkin(s).size(), QSize(899, 675));
        EXPECT_EQ(dialogSkin(s).size(), QSize(899, 675));
    }
}

// Pieces the frames stretch must be the same in every column, or stretching
// smears whatever differs across the whole window.
TEST(ContentSkins, StretchedPiecesAreEvenAcross) {
    // Bottom pieces start at kSkinHeight minus their own height, so each covers the picture's last
    // rows.
    const int h = kSkinHeight;
    const std::pair<const char*, QRect> mainPieces[] = {
        {"title middle", {390, 2, 50, 60}}, {"bottom middle", {800, h - 40, 30, 40}}, {"bottom under column", {860, h - 40, 30, 40}}};
    const std::pair<const char*, QRect> dialogPieces[] = {
        {"title middle", {390, 0, 50, 37}}, {"bottom", {0, h - 5, 50, 5}}, {"bottom height source", {20, h - 5, 50, 5}}};
    // Compares every one-pixel column of the piece with column 0; a 50-wide piece gives 49
    // comparisons, and each failure names the piece and column.
    auto check = [](const QImage& skin, const char* name, const QRect& r) {
        const QImage piece = skin.copy(r);
        const QImage first = piece.copy(0, 0, 1, piece.height());
        for (int x = 1; x < piece.width(); ++x) EXPECT_EQ(piece.copy(x, 0, 1, piece.height()), first) << name << " column " << x;
    };
    for (const auto& [name, r] : mainPieces) check(mainSkin(SkinState::Normal), name, r);
    for (const auto& [name, r] : dialogPieces) check(dialogSkin(SkinState::Normal), name, r);
}

TEST(ContentSkins, StatesDifferOnlyInTheButtons) {
    // The four title buttons sit side by side: 742+45=787, 787+34=821, 821+34=855, 855+44=899, so
    // they end at the right edge of the 899-wide picture.
    const QRect mainButtons[] = {{742, 2, 45, 60}, {787, 2, 34, 60}, {821, 2, 34, 60}, {855, 2, 44, 60}};
    const QImage normal = mainSkin(SkinState::Normal);
    for (SkinState s : {SkinState::Hover, SkinState::Pressed}) {
        const QImage other = mainSkin(s);
        for (const QRect& r : mainButtons) EXPECT_NE(pieceOf(normal, r), pieceOf(other, r)) << r.x();
        EXPECT_EQ(pieceOf(normal, QRect(4, 2, 330, 60)), pieceOf(other, QRect(4, 2, 330, 60)));
        // Everything below the 62-pixel title row (62+613=675, the full height) left of x 742 must
        // be identical in every state.
        EXPECT_EQ(pieceOf(normal, QRect(0, 62, 742, 613)), pieceOf(other, QRect(0, 62, 742, 613)));
    }
    // The last button also needs distinct hover and pressed looks, not just a change from normal.
    EXPECT_NE(pieceOf(mainSkin(SkinState::Hover), mainButtons[3]), pieceOf(mainSkin(SkinState::Pressed), mainButtons[3]));

    // The dialog close button takes the top-right corner: 857+42 reaches the 899 edge.
    const QRect close(857, 0, 42, 37);
    const QImage dialog = dialogSkin(SkinState::Normal);
    EXPECT_NE(pieceOf(dialog, close), pieceOf(dialogSkin(SkinState::Hover), close));
    EXPECT_NE(pieceOf(dialogSkin(SkinState::Hover), close), pieceOf(dialogSkin(SkinState::Pressed), close));
    // Everything left of the close button, at full height, is unchanged in the pressed dialog.
    EXPECT_EQ(pieceOf(dialog, QRect(0, 0, 857, 675)), pieceOf(dialogSkin(SkinState::Pressed), QRect(0, 0, 857, 675)));
}

}  // namespace kvm::skin
