#include "portable/pico/pico_pac.h"

// The functions that configuration scripts expect besides the language's own. Names beginning with "__pac" are ours;
// __pacResolve and __pacOwnAddress are answered by the parent process, and __pacNow is the clock of the date and time
// tests. Days, months and "GMT" are written in capitals, as scripts write them.
const char pico_pac_helpers[] = R"js(
var __pacDays = ["SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"];
var __pacMonths = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];

function __pacNow() { return new Date(); }

// The arguments without a trailing "GMT", and whether it was there.
function __pacArguments(list) {
    var values = Array.prototype.slice.call(list);
    var gmt = values.length > 0 && values[values.length - 1] === "GMT";
    if (gmt)
        values.pop();
    return { values: values, gmt: gmt };
}

// Whether value lies from first to last, both included; a range whose first is after its last wraps around.
function __pacWithin(first, value, last) {
    return first <= last ? first <= value && value <= last : value >= first || value <= last;
}

// The number of a dotted IPv4 address, or null for any other text.
function __pacAddressNumber(text) {
    var parts = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(text));
    if (!parts)
        return null;
    var number = 0;
    for (var i = 1; i <= 4; i++) {
        var part = Number(parts[i]);
        if (part > 255)
            return null;
        number = number * 256 + part;
    }
    return number;
}

function isPlainHostName(host) { return String(host).indexOf(".") < 0; }

function dnsDomainIs(host, domain) {
    host = String(host);
    domain = String(domain);
    return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}

function localHostOrDomainIs(host, hostdom) {
    host = String(host);
    hostdom = String(hostdom);
    return host === hostdom || (isPlainHostName(host) && hostdom.indexOf(host + ".") === 0);
}

function dnsResolve(host) {
    return __pacAddressNumber(host) !== null ? String(host) : __pacResolve(String(host));
}

function isResolvable(host) { return dnsResolve(host) !== null; }

function myIpAddress() { return __pacOwnAddress(); }

function dnsDomainLevels(host) { return String(host).split(".").length - 1; }

function isInNet(host, pattern, mask) {
    var resolved = dnsResolve(host);
    var address = resolved === null ? null : __pacAddressNumber(resolved);
    var network = __pacAddressNumber(pattern), bits = __pacAddressNumber(mask);
    if (address === null || network === null || bits === null)
        return false;
    // The bit operators work on signed 32-bit numbers; ">>> 0" makes them unsigned again.
    return ((address & bits) >>> 0) === ((network & bits) >>> 0);
}

// "*" stands for any text and "?" for any one character; everything else stands for itself.
function shExpMatch(text, pattern) {
    var source = String(pattern).replace(/[.+^${}()|[\]\\\/]/g, "\\$&").replace(/\*/g, ".*").replace(/\?/g, ".");
    return new RegExp("^" + source + "$").test(String(text));
}

function weekdayRange() {
    var given = __pacArguments(arguments), now = __pacNow();
    var first = __pacDays.indexOf(String(given.values[0]));
    var last = given.values.length > 1 ? __pacDays.indexOf(String(given.values[1])) : first;
    if (first < 0 || last < 0 || given.values.length > 2)
        return false;
    return __pacWithin(first, given.gmt ? now.getUTCDay() : now.getDay(), last);
}

// A day of the month (1 to 31), a month's name or a year (above 31) of a date range, or null.
function __pacDatePart(value) {
    if (typeof value === "number")
        return { kind: value > 31 ? "year" : "day", value: value };
    var month = __pacMonths.indexOf(String(value));
    return month < 0 ? null : { kind: "month", value: month };
}

// One number that orders dates by the fields that a range names.
function __pacDateKey(kinds, date) {
    return (kinds.year ? date.year * 10000 : 0) + (kinds.month ? (date.month + 1) * 100 : 0) + (kinds.day ? date.day : 0);
}

// dateRange(a), dateRange(a, b) and the ranges of two, or three, fields: day month, month year, day month year.
function dateRange() {
    var given = __pacArguments(arguments), count = given.values.length;
    if (count !== 1 && count !== 2 && count !== 4 && count !== 6)
        return false;
    var parts = given.values.map(__pacDatePart), half = count === 1 ? 1 : count / 2, kinds = {};
    for (var i = 0; i < half; i++) {
        if (parts[i] === null || kinds[parts[i].kind])
            return false;
        if (count > 1 && (parts[i + half] === null || parts[i + half].kind !== parts[i].kind))
            return false;
        kinds[parts[i].kind] = true;
    }
    var keyOf = function (offset) {
        var date = { year: 0, month: 0, day: 0 };
        for (var j = 0; j < half; j++)
            date[parts[offset + j].kind] = parts[offset + j].value;
        return __pacDateKey(kinds, date);
    };
    var now = __pacNow();
    var today = given.gmt ? { year: now.getUTCFullYear(), month: now.getUTCMonth(), day: now.getUTCDate() }
                          : { year: now.getFullYear(), month: now.getMonth(), day: now.getDate() };
    return __pacWithin(keyOf(0), __pacDateKey(kinds, today), count === 1 ? keyOf(0) : keyOf(half));
}

// timeRange(hour), timeRange(hour1, hour2), and the same with minutes, or with minutes and seconds, of both ends.
function timeRange() {
    var given = __pacArguments(arguments), values = given.values, count = values.length, now = __pacNow();
    var hours = given.gmt ? now.getUTCHours() : now.getHours();
    var minutes = given.gmt ? now.getUTCMinutes() : now.getMinutes();
    var seconds = given.gmt ? now.getUTCSeconds() : now.getSeconds();
    for (var i = 0; i < count; i++)
        if (typeof values[i] !== "number")
            return false;
    if (count === 1)
        return hours === values[0];
    if (count === 2)  // from the first hour up to the start of the second
        return values[0] === values[1] ? hours === values[0] : __pacWithin(values[0], hours, (values[1] + 23) % 24);
    if (count === 4)
        return __pacWithin(values[0] * 60 + values[1], hours * 60 + minutes, values[2] * 60 + values[3]);
    if (count === 6)
        return __pacWithin(values[0] * 3600 + values[1] * 60 + values[2], hours * 3600 + minutes * 60 + seconds,
                           values[3] * 3600 + values[4] * 60 + values[5]);
    return false;
}

function alert() {}
)js";
