#pragma once

#include "loopbackserver.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Pages modelled on today's marketplace search: a shell whose script asks an API for the results
// and draws each as one card link, and the login and verification walls it may answer with.

struct ResultCard
{
    enum class Kind {
        Item,    // //item.taobao.com/item.htm?id=…
        Tmall,   // https://detail.tmall.com/item.htm?id=…&skuId=…
        TmallHk, // https://detail.tmall.hk/hk/item.htm?id=…
        Ad,      // through the ad redirector: no item marker, no item id
        AdItem,  // through the ad redirector, the item's id in its id=, an ad badge on the card
        Related, // "大家都在搜": a link to another search
        Survey,  // a survey card
    };
    QString title;
    QString shop;
    Kind kind = Kind::Item;
    // A short line drawn above the title ("天猫", a badge).
    QString badge = {};
    // The figures below the title; sales empty for a card without its line. A price with "|" is
    // drawn as those elements ("券后|¥|59"), one beginning with a digit as "¥", the yuan and the
    // cents, any other as one element.
    QString price = QStringLiteral("39.90");
    QString sales = QStringLiteral("3000+人付款");
    // Each word an element of the place's row.
    QString place = QStringLiteral("宁夏 中卫");
    // The item's id; 0 for the card's number.
    int id = 0;
    // The shop's name a link to its page (shopAddress, or its store.taobao.com page), or a plain line.
    bool shopLink = true;
    QString shopAddress = {};
    // A line below the shop's (a badge).
    QString lastLine = {};
};

// The results a seller of goji berries sees: shared titles, an ad, non-product slots, badges, sales
// counted in 万 and 万+, a card without sales.
QList<ResultCard> sampleCards();
// count distinct plain item cards.
QList<ResultCard> plainCards(int count);
// Today's cards of paid placements and shop links: ads with their badge, one ad's item among the
// results too, a 大家都在搜 slot, places abroad, shops whose names end like no shop's, and each
// shape of price and sales.
QList<ResultCard> cardsWithAds();
// The titles the program must list for cards, in order, each once.
QStringList titlesOf(const QList<ResultCard> &cards);

// The shell: from DOMContentLoaded it asks apiPath for the results and draws them drawDelayMs
// after DOMContentLoaded at the earliest, then requests "/drawn?t=<ms since epoch>". When the API
// answers with a wall, it opens the verification dialog in a frame, and asks again once the frame
// reports the wall passed.
QByteArray shellPage(int drawDelayMs, const QByteArray &apiPath = "/api/results");
// The cards numbered from firstId + 1 (the id= of their addresses).
QByteArray cardsJson(const QList<ResultCard> &cards, int firstId = 600000);
QByteArray wallJson();

// The slider page, drawn by script. Its left half passes the wall: sets the "x5sec" cookie and
// returns to the address in its "redirect" parameter, or, in a frame, tells the results page.
// Its right half asks for a pop-up window.
QByteArray punishPage();
// A login page whose left half logs in through passAddress (given the page's redirectURL as
// "to"), and whose right half asks for a pop-up window. Once touched, it asks before it is left.
QByteArray loginPage(const QByteArray &passAddress);

// The search site on server (the search host) and, for the login wall, loginServer (another
// host). wall says what stands before the results; passing it gives the cards.
enum class WallFixture { None, Login, VerificationPage, VerificationFrame };
void serveSearchSite(LoopbackServer &server, LoopbackServer *loginServer, WallFixture wall,
                     const QList<ResultCard> &cards, int drawDelayMs = 300);
Q_DECLARE_METATYPE(WallFixture)
