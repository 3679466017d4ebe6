/*
 * Builds the sample history texts in memory as pairs of file name and raw bytes, and leaves
 * writing them out to the caller. The index comes first and ties each topic's title to a file's
 * base name through two runs of numbers; the topic files follow under those names. Adding a topic
 * therefore takes two index lines and one file entry, kept in step.
 */
#include "tools/samples/History.h"

namespace Samples {

// Each topic owns two index lines whose numbers lie a hundred apart: the title from 20311 up, the
// base name from 20411 up. So 20312, Millers, pairs with 20412, millers, which leads to the
// millers.txt entry.
std::vector<std::pair<std::string, std::string>> HistoryFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    // The classic index is Latin-1 text with carriage returns; the reader drops them.
    files.emplace_back("history.txt",
                       "20311 \"Field Kings\"\r\n"
                       "20312 \"Millers\"\r\n"
                       "20313 \"Longbows\"\r\n"
                       "20411 \"fieldkings\"\r\n"
                       "20412 \"millers\"\r\n"
                       "20413 \"longbows\"\r\n");
    // A mark has no closing form of its own: the same b or i tag that starts a span also ends it,
    // so tags must come in pairs. The \xE9 escape stops before the n only because n is no hex
    // digit; a letter from a to f there would be read into it. The single byte it yields is not
    // valid UTF-8 alone, so the text has to be handled as bytes.
    files.emplace_back("FieldKings.txt",
                       "<b>The March of the Field Kings<b>\r\n\r\n"
                       "Long before the first stone walls, the river plains were ruled by the <i>field kings<i>, "
                       "chieftains who owned no castle and no city. A field king's seat was wherever his banner "
                       "stood at harvest, and his law reached as far as his riders could carry it before the "
                       "grain was in.\r\n\r\n"
                       "Each spring the kings set out on the <b>march<b>: a slow procession of carts, herds and "
                       "spearmen from one valley to the next. Villages that fed the march were spared the next "
                       "year's levy; villages that hid their grain saw their granaries burned. The chroniclers "
                       "of the abbey at Caer Vel\xE9n called it "
                       "<i>the season of the long road<i>, "
                       "and the name stuck for three hundred years.\r\n\r\n"
                       "The march ended when the kings learned that a wall could hold a valley better than a "
                       "thousand riders. The first town centres were built as winter camps, and the camps never "
                       "moved again.\r\n");
    // Adjacent literals join with nothing between them, so each piece that breaks off inside a
    // sentence carries its own trailing space.
    files.emplace_back("millers.txt",
                       "<b>Millers and Mills<b>\r\n\r\n"
                       "No trade shaped the towns of the plains more than milling. A village without a mill "
                       "sent its grain by cart to a neighbour, paid a tenth of it for the grinding and waited "
                       "days for the flour. A village with a mill grew.\r\n\r\n"
                       "The first mills were turned by oxen. The <i>water wheel<i> came from the hill country, "
                       "where fast streams were many and farmland was scarce, and the lords of the plains paid "
                       "hill carpenters in silver to build them. Where the rivers were slow, millers raised "
                       "<b>windmills<b> on mounds of earth, turning the whole house into the wind by hand.\r\n\r\n"
                       "A miller's word counted in the town council, for he knew every farmer's harvest to the "
                       "sack. It was said that a lord could count his soldiers, but only his miller could count "
                       "his bread.\r\n");
    // On a file system that tells case apart, adding .txt to the index's names would find only
    // millers.txt; this entry and FieldKings.txt need a lookup that ignores case.
    files.emplace_back("Longbows.TXT",
                       "<b>The Longbow Companies<b>\r\n\r\n"
                       "The yew forests of the western march gave the realms their most feared soldiers. A "
                       "longbow of the west was as tall as its archer and took ten years of practice to draw "
                       "well; the companies took boys at seven and sent them to the butts every feast day.\r\n\r\n"
                       "In battle the companies stood behind a hedge of sharpened stakes and loosed their arrows "
                       "in <i>volleys<i> called by a single horn. Knights who crossed the open ground seldom "
                       "reached the stakes. The <b>companies<b> were paid by the season, and a lord who fell "
                       "behind with their wages soon found them loosing for his neighbour instead.\r\n");
    return files;
}

} // namespace Samples
