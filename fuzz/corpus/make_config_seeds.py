#!/usr/bin/env python3
"""Writes the seed inputs of the framework's fuzz targets (remote_config_reply, plovio_items,
cross_promo_url, stored_settings, event_ping_reply) into fuzz/corpus/<target>/: configuration
replies, app catalogues, links, stored settings files and event ping replies as the program meets
them, and a few broken ones. Run from anywhere; the seeds are deterministic."""

import json

from make_plist_seeds import Date, binary, hidden_depth, write, xml


def entry(bundle_id, position):
    return {"bundleId": bundle_id, "url": "https://ostrevan.net/a", "iconFilename": "a.png",
            "appId": "1234567890", "name": "A", "urlScheme": "a://", "everythingBundle": "e",
            "widgetYLocation": position, "launchScreenTitle": "A"}


def main():
    catalogue = json.dumps([entry("net.plovio.grafona", 0.25), entry("net.plovio.brass", 1)])
    write("remote_config_reply", "values", json.dumps({
        "notifications_fixed_days": "1,3,,7", "qvwidget_vote_items": "a,,b, c",
        "qvwidget_next_app_launch_timestamp": "1.9e9", "plovio_analytics_enabled": "YES",
        "plovio_cross_promo_target_url": "https://apps.store/app/id1486203571",
        "plovio_apps": catalogue, "ignored": 5, "nested": {"a": [True, None]}}))
    write("remote_config_reply", "edge-numbers", '{"a": "-0009.5e+3", "b": "1e999", "c": "0x10", '
          '"d": "-99999999999999999999", "e": "\\u00e9\\ud83d\\ude00", "f": ""}')
    write("remote_config_reply", "not-an-object", '["YES"]')
    write("remote_config_reply", "cut-short", '{"plovio_notifications_enabled": "tr')

    write("plovio_items", "two-entries", catalogue)
    write("plovio_items", "empty", "[]")
    write("plovio_items", "position-as-text", json.dumps([entry("x", "0.5")]))
    write("plovio_items", "missing-key", json.dumps([{"bundleId": "x"}]))
    write("plovio_items", "huge-position", json.dumps([entry("x", 1)]).replace('"widgetYLocation": 1', '"widgetYLocation": 1e300'))

    for name, url in {
        "store-item": "https://apps.store/app/grafona/id1486203571?mt=8",
        "maker-subdomain": "https://www.OSTREVAN.net/apps#x",
        "user-before-host": "https://ostrevan.net@evil.example/",
        "plain-http": "http://ostrevan.net/",
        "look-alike": "https://evil-ostrevan.net/",
        "ipv6-port": "https://[::1]:8443/a/b/",
        "short-item": "https://apps.store/app/id12",
        "nul-inside": "http:/7\0",
    }.items():
        write("cross_promo_url", name, url)

    write("event_ping_reply", "ok", "OK")
    write("event_ping_reply", "lines", "line one\r\nfake: line two\x1b[31m\x7f")
    write("event_ping_reply", "long", "\u00e9" * 130)
    write("event_ping_reply", "malformed", b"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82")

    defaults = {"GDPRAccepted": True, "count": 7, "ratio": 0.5, "name": "grafona",
                "when": Date(0, "2001-01-01T00:00:00Z"), "blob": b"\x00\x01", "list": [1, "two"]}
    write("stored_settings", "defaults.xml", xml(defaults))
    write("stored_settings", "defaults.bplist", binary(defaults))
    store = {"activated": {"notifications_fixed_days": "1,3", "plovio_analytics_enabled": "true",
                           "odd": 5}, "lastFetchTime": 1.8e9}
    write("stored_settings", "remote-config.bplist", binary(store))
    write("stored_settings", "not-a-dictionary.xml", xml(["activated"]))
    # Counters at and beyond the ends of the integer range, and values of another type.
    write("stored_settings", "counters-at-the-ends.bplist", binary({
        "aboutCount2": 2**63 - 1, "activeCount": 1e300, "aboutCount1": "99999999999999999999",
        "kNumCrumbsAdded": float("nan"), "low": -2**63, "activated": "junk", "lastFetchTime": float("inf")}))
    write("stored_settings", "cut-short.xml", xml(defaults)[:60])
    write("stored_settings", "hidden-depth.xml", hidden_depth()["hidden_depth_comment.xml"])


if __name__ == "__main__":
    main()
