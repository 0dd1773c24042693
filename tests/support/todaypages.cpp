/*
 * Builds a make-believe search site in memory: card lists become JSON, a scripted page fetches
 * that JSON and draws it, and cookies decide whether a wall comes first. serveSearchSite ties the
 * pieces together on a server. A browser asks for /search and gets the shell or a redirect to a
 * wall; the shell then fetches /api/results, draws, and signals with a request for /drawn. The
 * handlers remember no passed wall themselves: the client's cookies carry that, so a client
 * without them meets the wall again.
 */
#include "todaypages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {
// These words are a contract with the shell's script, whose href() and draw() compare them
// literally. A word changed on one side raises no error: the card falls to the default branch and
// gets a survey address.
QString kindName(ResultCard::Kind kind)
{
    switch (kind) {
    case ResultCard::Kind::Item:
        return QStringLiteral("item");
    case ResultCard::Kind::Tmall:
        return QStringLiteral("tmall");
    case ResultCard::Kind::TmallHk:
        return QStringLiteral("tmallhk");
    case ResultCard::Kind::Ad:
        return QStringLiteral("ad");
    case ResultCard::Kind::AdItem:
        return QStringLiteral("aditem");
    case ResultCard::Kind::Related:
        return QStringLiteral("related");
    case ResultCard::Kind::Survey:
        return QStringLiteral("survey");
    }
    return {};
}

// A substring test on the raw header, so cookie is the whole name=value pair and its place among
// others, as in "a=1; login=ok", does not matter.
bool hasCookie(const LoopbackServer::Request &request, const QByteArray &cookie)
{
    return request.header("Cookie").contains(cookie);
}

// The whole address a request asked for, as a query parameter value.
QByteArray requestedAddress(const LoopbackServer &server, const LoopbackServer::Request &request)
{
    // The target has its own "?" and "&". Unencoded, "/search?q=a&s=44" would lose "s=44" to the
    // wall's own query; encoded, it travels as "%2Fsearch%3Fq%3Da%26s%3D44" and decoding once
    // gives it back whole.
    return QUrl::toPercentEncoding(QString::fromLatin1(server.baseUrl() + request.target));
}

// Left half passes, right half asks for a pop-up; both fill the page, so a click anywhere lands.
const QByteArray TwoHalvesStyle = "<style>html, body { margin: 0; height: 100%; }"
                                  " button { position: fixed; top: 0; bottom: 0; width: 50%; font-size: 30px; }"
                                  " #pass { left: 0; } #popup { right: 0; }</style>";
// Must run after the element with id "popup" exists, which both wall pages see to. The window's
// name makes a second click reuse the same window.
const QByteArray PopupScript = "document.getElementById('popup').addEventListener('click', function () {"
                               " window.open('/popup', 'popup'); });";
} // namespace

// titlesOf lists four titles from these eight cards: the ad, the related search and the survey are
// left out, and the repeated title counts once. Fields left off take the defaults of ResultCard,
// so the last card still shows a price and sales.
QList<ResultCard> sampleCards()
{
    using K = ResultCard::Kind;
    return {
        {QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品"), QStringLiteral("中宁枸杞旗舰店"), K::Item, QString(),
         QStringLiteral("39.90"), QStringLiteral("1万+人付款")},
        {QStringLiteral("宁夏枸杞子特级 大颗粒免洗红枸杞茶 250g*2袋"), QStringLiteral("百草堂"), K::Tmall,
         QStringLiteral("天猫"), QStringLiteral("129.00"), QStringLiteral("1.5万+人付款")},
        {QStringLiteral("推广 枸杞原浆 宁夏鲜枸杞汁 30ml*10袋 礼盒"), QStringLiteral("广告店"), K::Ad},
        // The same product sold by a second shop.
        {QStringLiteral("宁夏特级枸杞子 中宁头茬免洗 500g 正品"), QStringLiteral("杞乡人家"), K::Item, QString(),
         QStringLiteral("35"), QStringLiteral("800+人收货")},
        {QStringLiteral("大家都在搜 黑枸杞 青海野生 特级 正品 500g"), QString(), K::Related},
        // A card without a sales line.
        {QStringLiteral("青海柴达木黑枸杞 特级野生 大果 100g 罐装"), QStringLiteral("香港直邮店"), K::TmallHk,
         QStringLiteral("天猫国际"), QStringLiteral("88.00"), QString()},
        {QStringLiteral("参与调研，帮助我们让搜索结果更好用，谢谢参与"), QString(), K::Survey},
        {QStringLiteral("中宁枸杞 头茬 特优级 500克 泡水泡茶 包邮"), QStringLiteral("杞乡人家"), K::Item},
    };
}

QList<ResultCard> plainCards(int count)
{
    QList<ResultCard> cards;
    for (int i = 0; i < count; ++i) {
        // Numbers start at 0 and are padded to three digits ("第000号", "第001号"), so titles stay
        // equally long up to 999 and distinct beyond it. A count of zero or less gives an empty
        // list.
        cards.append({QStringLiteral("宁夏中宁枸杞子 第%1号 特级 头茬 500g").arg(i, 3, 10, QLatin1Char('0')),
                      QStringLiteral("枸杞店%1").arg(i)});
    }
    return cards;
}

// titlesOf lists five titles here, in the order of ids 910003, 910002, 910004, 910005, 910006.
// Item 910002 takes its place from its Tmall card, not from the earlier ad.
QList<ResultCard> cardsWithAds()
{
    using K = ResultCard::Kind;
    // Gives the card a fixed id, which cardsJson keeps instead of numbering by position; that lets
    // an ad and a result share one item. The remaining fields are set through cards.last(), so
    // such a line must directly follow the card it belongs to.
    const auto card = [](K kind, int id, const QString &title, const QString &shop, const QString &price,
                         const QString &sales, const QString &place) {
        ResultCard c{title, shop, kind, QString(), price, sales};
        c.id = id;
        c.place = place;
        return c;
    };
    QList<ResultCard> cards;
    cards << card(K::AdItem, 910001, QStringLiteral("枸杞原浆 宁夏中宁鲜枸杞汁 30ml*10袋 礼盒装"),
                  QStringLiteral("杞乡人家"), QStringLiteral("券后|¥|59"), QStringLiteral("月销1万+"),
                  QStringLiteral("宁夏 中卫"));
    cards.last().shopAddress = QStringLiteral("https://shop5566.taobao.com/");
    // Paid for, and among the results too.
    cards << card(K::AdItem, 910002, QStringLiteral("宁夏特级枸杞子 头茬免洗 500g 大颗粒 正品"),
                  QStringLiteral("中宁枸杞旗舰店"), QStringLiteral("129.00"), QStringLiteral("1.5万+人付款"),
                  QStringLiteral("宁夏 银川"));
    cards.last().shopAddress = QStringLiteral("https://zhongning.tmall.com/shop/view_shop.htm");
    // This price has no "|" and does not begin with a digit, so it is drawn as one element, unlike
    // "129.00", which becomes "¥", "129" and ".00".
    cards << card(K::Item, 910003, QStringLiteral("美国进口 蔓越莓干 500g 无添加 烘焙零食 果干"),
                  QStringLiteral("ZAKKA零食研究所"), QStringLiteral("¥99-199"), QStringLiteral("已售1000+"),
                  QStringLiteral("美国"));
    cards << ResultCard{QStringLiteral("大家都在搜 黑枸杞 青海野生 特级 正品 500g"), QString(), K::Related};
    cards << card(K::Tmall, 910002, QStringLiteral("宁夏特级枸杞子 头茬免洗 500g 大颗粒 正品"),
                  QStringLiteral("中宁枸杞旗舰店"), QStringLiteral("129.00"), QStringLiteral("1.5万+人付款"),
                  QStringLiteral("宁夏 银川"));
    cards.last().shopAddress = QStringLiteral("https://zhongning.tmall.com/shop/view_shop.htm");
    cards << card(K::TmallHk, 910004, QStringLiteral("日本进口 北海道黑豆茶 20包 袋泡茶 正品直邮"),
                  QStringLiteral("天猫超市"), QStringLiteral("¥|５９|起"), QStringLiteral("2000+人付款"),
                  QStringLiteral("日本"));
    cards.last().shopAddress = QStringLiteral("https://chaoshi.tmall.com/");
    // No shop link: the last line's guess, the badge below it skipped.
    cards << card(K::Item, 910005, QStringLiteral("宁夏枸杞 小铺自产 头茬 250g 免洗 包邮"), QStringLiteral("枸杞小铺"),
                  QStringLiteral("¥|7??"), QStringLiteral("300+人收货"), QStringLiteral("中国台湾"));
    // With shopLink false the script writes the shop's name as plain text and ignores shopAddress.
    cards.last().shopLink = false;
    cards.last().lastLine = QStringLiteral("金牌卖家");
    // Built without an id, so it is numbered by position: the eighth card, 600008 with the default
    // firstId.
    cards << ResultCard{QStringLiteral("推广 枸杞原浆 宁夏鲜枸杞汁 30ml*10袋 礼盒"), QStringLiteral("广告店"), K::Ad};
    // The price text carries the sales as well, and the empty sales field means no separate sales
    // line is drawn.
    cards << card(K::Item, 910006, QStringLiteral("韩国进口 海苔 即食 儿童零食 10包 原味"), QStringLiteral("首尔小铺"),
                  QStringLiteral("¥59 1000+人付款"), QString(), QStringLiteral("韩国"));
    cards.last().shopAddress = QStringLiteral("https://store.taobao.com/shop/view_shop.htm?user_number_id=6");
    return cards;
}

QStringList titlesOf(const QList<ResultCard> &cards)
{
    QStringList titles;
    for (const ResultCard &card : cards) {
        // Both ad kinds are left out, even an ad with an item id; its title is listed only if a
        // result card has it too.
        const bool item = card.kind == ResultCard::Kind::Item || card.kind == ResultCard::Kind::Tmall ||
                          card.kind == ResultCard::Kind::TmallHk;
        // Titles differing only in case count as one, and the first spelling is kept. The shop
        // plays no part.
        if (item && !titles.contains(card.title, Qt::CaseInsensitive)) {
            titles.append(card.title);
        }
    }
    return titles;
}

QByteArray cardsJson(const QList<ResultCard> &cards, int firstId)
{
    QJsonArray array;
    int id = firstId;
    for (const ResultCard &card : cards) {
        // Counts every card, including those with an id of their own, so a generated id shows the
        // card's position: the fourth is firstId + 4 whatever came before it.
        ++id;
        array.append(QJsonObject{{QStringLiteral("id"), card.id ? card.id : id},
                                 {QStringLiteral("title"), card.title},
                                 {QStringLiteral("shop"), card.shop},
                                 {QStringLiteral("kind"), kindName(card.kind)},
                                 {QStringLiteral("badge"), card.badge},
                                 {QStringLiteral("price"), card.price},
                                 {QStringLiteral("sales"), card.sales},
                                 {QStringLiteral("place"), card.place},
                                 {QStringLiteral("shopLink"), card.shopLink},
                                 {QStringLiteral("shopAddress"), card.shopAddress},
                                 {QStringLiteral("lastLine"), card.lastLine}});
    }
    // The script reads data.cards, and the absent "wall" member is what lets it go on to draw.
    return QJsonDocument(QJsonObject{{QStringLiteral("cards"), array}}).toJson(QJsonDocument::Compact);
}

// The script tests data.wall before it touches data.cards, so no card list is needed here.
QByteArray wallJson()
{
    return R"({"wall": true})";
}

// The delay runs from DOMContentLoaded, not from the API's answer: with 300, an answer after 120
// ms waits 180 more, and one after 450 ms is drawn at once. Passing the framed wall restarts that
// clock. apiPath goes unescaped into a single-quoted script string, so it must hold no quote or
// backslash.
QByteArray shellPage(int drawDelayMs, const QByteArray &apiPath)
{
    // The cards are built with createElement because an HTML parser would not keep the shop's link
    // nested inside the card's link. The first four characters of a title go into a span and the
    // rest into a text node, so a reader must join them. A price of "39.90" becomes "¥", "39",
    // ".90"; "35" has no cents and gets two elements.
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>枸杞子_淘宝搜索</title>
<style>a.card { display: block; margin: 4px; } .title span { color: red; }
.price, .place { display: flex; gap: 2px; }</style></head>
<body><div id="list">正在加载...</div>
<script>
var DELAY = )" +
           QByteArray::number(drawDelayMs) + R"(, API = ')" + apiPath + R"(';
function el(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) { e.className = cls; }
  if (text) { e.textContent = text; }
  return e;
}
function href(c) {
  switch (c.kind) {
  case 'item': return '//item.taobao.com/item.htm?id=' + c.id;
  case 'tmall': return 'https://detail.tmall.com/item.htm?id=' + c.id + '&skuId=' + (c.id + 7);
  case 'tmallhk': return 'https://detail.tmall.hk/hk/item.htm?id=' + c.id;
  case 'ad': return 'https://click.simba.taobao.com/cc_im?p=' + c.id + '&s=1&k=525';
  case 'aditem': return 'https://click.simba.taobao.com/cc_im?p=' + c.id + '&s=1&k=525&id=' + c.id;
  case 'related': return '/search?q=' + encodeURIComponent(c.title);
  default: return 'https://survey.taobao.com/apps/zhiliao/' + c.id;
  }
}
function draw(cards) {
  var list = document.getElementById('list');
  list.textContent = '';
  cards.forEach(function (c) {
    var a = el('a', 'card');
    a.id = 'item_id_' + c.id;
    a.href = href(c);
    if (c.badge) { a.appendChild(el('div', 'badge', c.badge)); }
    if (c.kind === 'aditem') {
      // The ad's badge is a picture: no text of its own.
      var adBadge = el('img', 'k3x9');
      adBadge.width = 24; adBadge.height = 12;
      adBadge.src = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=';
      a.appendChild(adBadge);
    }
    var title = el('div', 'title');
    var icon = el('img');
    icon.width = 16; icon.height = 16;
    icon.src = 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=';
    title.appendChild(icon);
    title.appendChild(el('span', '', c.title.slice(0, 4)));
    title.appendChild(document.createTextNode(c.title.slice(4)));
    a.appendChild(title);
    if (c.kind !== 'related' && c.kind !== 'survey') {
      a.appendChild(el('div', 'tags', '回头客1万+'));
      // Flex rows, as today's: the engine's innerText puts each of their items on a line of its own.
      var price = el('div', 'price');
      var cut = c.price.indexOf('.');
      var parts = c.price.indexOf('|') >= 0 ? c.price.split('|')
        : /^[0-9]/.test(c.price) ? ['¥', cut < 0 ? c.price : c.price.slice(0, cut), cut < 0 ? '' : c.price.slice(cut)]
        : [c.price];
      parts.forEach(function (p) {
        if (p) { price.appendChild(el('span', '', p)); }
      });
      a.appendChild(price);
      if (c.sales) { a.appendChild(el('div', 'sales', c.sales)); }
      var place = el('div', 'place');
      c.place.split(' ').forEach(function (p) { place.appendChild(el('span', '', p)); });
      a.appendChild(place);
      var service = el('div', 'service');
      service.appendChild(el('span', '', '包邮'));
      service.appendChild(document.createTextNode(' '));
      service.appendChild(el('span', '', '7天无理由'));
      a.appendChild(service);
      // Today's card holds the shop's own link inside the card's link.
      var shopLine = el('div', 'shopline');
      if (c.shopLink) {
        var shop = el('a', 'shop', c.shop);
        shop.href = c.shopAddress || '//store.taobao.com/shop/view_shop.htm?user_number_id=' + c.id;
        shopLine.appendChild(shop);
      } else {
        shopLine.textContent = c.shop;
      }
      a.appendChild(shopLine);
      if (c.lastLine) { a.appendChild(el('div', 'badge', c.lastLine)); }
    }
    list.appendChild(a);
  });
  new Image().src = '/drawn?t=' + Date.now() + '&state=' + document.readyState;
}
function openDialog() {
  var frame = el('iframe');
  frame.id = 'dialog';
  frame.src = '/_____tmd_____/punish?x5secdata=x5a1b2c3&action=captcha&frame=1';
  frame.style.cssText = 'position: fixed; left: 0; top: 0; width: 100%; height: 100%; border: 0;';
  document.body.appendChild(frame);
}
function load() {
  var start = window.domReadyAt;
  fetch(API + location.search, { credentials: 'same-origin' })
    .then(function (r) { return r.json(); })
    .then(function (data) {
      if (data.wall) { openDialog(); return; }
      setTimeout(function () { draw(data.cards); }, Math.max(0, start + DELAY - Date.now()));
    });
}
window.addEventListener('message', function (e) {
  if (e.data === 'passed') {
    var frame = document.getElementById('dialog');
    if (frame) { frame.remove(); }
    window.domReadyAt = Date.now();
    load();
  }
});
document.addEventListener('DOMContentLoaded', function () { window.domReadyAt = Date.now(); load(); });
</script></body></html>
)";
}

// The cookie is set before the page navigates or posts its message, since the request that follows
// must already carry it. Its path=/ matters: the default path would be the wall's own directory,
// and /search and /api/results would not receive it.
QByteArray punishPage()
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>验证码拦截</title>)" + TwoHalvesStyle +
           R"(</head><body><script>
document.addEventListener('DOMContentLoaded', function () {
  var pass = document.createElement('button');
  pass.id = 'pass';
  pass.textContent = '亲，请拖动下方滑块完成验证';
  var popup = document.createElement('button');
  popup.id = 'popup';
  popup.textContent = '帮助';
  document.body.appendChild(pass);
  document.body.appendChild(popup);
  pass.addEventListener('click', function () {
    document.cookie = 'x5sec=passed; path=/';
    var redirect = new URLSearchParams(location.search).get('redirect');
    if (window.parent !== window) { window.parent.postMessage('passed', '*'); } else { location.href = redirect; }
  });
  )" + PopupScript +
           R"(
});
</script></body></html>
)";
}

// Cookies belong to a host, so this page cannot set the one the search server checks; it sends the
// browser to passAddress, which does. The click on the login button itself counts as touching the
// page, so leaving that way can raise the question too. passAddress must have no query, because
// "?to=" is appended to it.
QByteArray loginPage(const QByteArray &passAddress)
{
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>淘宝网 - 登录</title>)" + TwoHalvesStyle +
           R"(</head><body><button id="pass">登录</button><button id="popup">免费注册</button><script>
window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'stay'; });
document.getElementById('pass').addEventListener('click', function () {
  var back = new URLSearchParams(location.search).get('redirectURL');
  location.href = ')" +
           passAddress + R"(?to=' + encodeURIComponent(back);
});
)" + PopupScript +
           R"(
</script></body></html>
)";
}

// loginServer may be null except with WallFixture::Login, whose handler dereferences it, and it
// must then live as long as searches are served. Login and VerificationPage stop the browser at
// /search; VerificationFrame lets the shell load and puts the wall in the API's answer.
void serveSearchSite(LoopbackServer &server, LoopbackServer *loginServer, WallFixture wall,
                     const QList<ResultCard> &cards, int drawDelayMs)
{
    const QByteArray shell = shellPage(drawDelayMs);
    server.setHandler("/search", [&server, loginServer, wall, shell](const LoopbackServer::Request &request) {
        if (wall == WallFixture::Login && !hasCookie(request, "login=ok")) {
            return LoopbackServer::redirect(loginServer->baseUrl() +
                                            "/havanaone/login/login.htm?bizName=taobao&style=mini&redirectURL=" +
                                            requestedAddress(server, request));
        }
        if (wall == WallFixture::VerificationPage && !hasCookie(request, "x5sec=passed")) {
            // The wall stays on this same server, so the cookie its script sets comes back to this
            // handler.
            return LoopbackServer::redirect("/search/_____tmd_____/punish?x5secdata=x5a1b2c3&action=captcha&redirect=" +
                                            requestedAddress(server, request));
        }
        return LoopbackServer::Page{shell};
    });
    // Serialised once and copied into the handler. The query is ignored, so every search gets the
    // same cards.
    const QByteArray results = cardsJson(cards);
    server.setHandler("/api/results", [wall, results](const LoopbackServer::Request &request) {
        // Only the framed wall is checked here, as the other two act before the shell is ever
        // served.
        const bool walled = wall == WallFixture::VerificationFrame && !hasCookie(request, "x5sec=passed");
        return LoopbackServer::Page{walled ? wallJson() : results, "application/json"};
    });
    // One page under two paths: this one for the redirect from /search, the next for the frame
    // that the shell's openDialog opens.
    server.setPage("/search/_____tmd_____/punish", punishPage());
    server.setPage("/_____tmd_____/punish", punishPage());
    // The request itself is the signal that drawing is done, so the answer has no content.
    server.setPage("/drawn", LoopbackServer::Page{"", "image/gif", 204});
    server.setHandler("/pass-login", [](const LoopbackServer::Request &request) {
        const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
        // Undoes the encoding added by the login page, leaving an address fit for a Location
        // header.
        const QByteArray to = query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded).toLatin1();
        // The cookie arrives with the redirect, so the browser's next request to /search already
        // has it and gets the shell.
        return LoopbackServer::redirect(to, "Set-Cookie: login=ok; Path=/\r\n");
    });
    if (loginServer) {
        // The search server's address is read now and written into the page, not looked up per
        // request.
        loginServer->setPage("/havanaone/login/login.htm", loginPage(server.baseUrl() + "/pass-login"));
    }
}
