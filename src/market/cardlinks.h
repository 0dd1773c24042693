#pragma once

#include <QString>

// What a card's links say by their addresses alone: an ad's item, a shop's own page.

/// True when href is on the marketplace's ad redirector (click.simba.taobao.com, mclick.simba.taobao.com).
bool isAdAddress(const QString &href);

/// The item id an ad's link carries: an address on the marketplace's ad redirector
/// (click.simba.taobao.com, mclick.simba.taobao.com) whose id= is an item id (digits); empty for any
/// other address.
QString adItemIdOf(const QString &href);

/// The item page of an item id, for an item met only through an ad: the redirector's address is
/// spent by a click, and billed to the seller who paid for the ad.
QString itemAddressOf(const QString &id);

/// True when href is a shop's own page: store.taobao.com, shop<N>.taobao.com, <name>.tmall.com or
/// <name>.tmall.hk (not the marketplace's own pages on those domains, such as detail.tmall.com).
bool isShopAddress(const QString &href);
