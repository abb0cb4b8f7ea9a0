#!/usr/bin/env python3
"""The arithmetic of scripts/bench, one operation a call:

  oran A B          A / B to two decimals, "nan" when B is 0
  karsila X OP H    "met" when X OP H holds (OP is <= or >=), else "missed"
  kucuk A B         exit status 0 when A < B
  fark A B          A - B, whole
  kib BYTES         bytes in KiB, whole
  hiz US            operations per second at US microseconds each, whole (0 when US is 0)
  pay RPS US        share of a serial worker taking US microseconds a task that RPS uses
  wrk               the WRK line of bench/wrk_ozet.lua on stdin -> "req/s mean_us errors"

Numbers are read and written with a decimal point whatever locale the bench runs under.
"""

import sys


def sayi(metin):
    return float(metin) if metin.strip() else 0.0


def oran(a, b):
    b = sayi(b)
    return "nan" if b == 0 else f"{sayi(a) / b:.2f}"


def karsila(x, op, hedef):
    try:
        deger = float(x)
    except ValueError:
        return "missed"
    if deger != deger:
        return "missed"
    tuttu = deger <= sayi(hedef) if op == "<=" else deger >= sayi(hedef)
    return "met" if tuttu else "missed"


def wrk(satirlar):
    for satir in satirlar:
        if not satir.startswith("WRK "):
            continue
        v = dict(alan.split("=", 1) for alan in satir.split()[1:])
        sure = sayi(v["sure_us"]) / 1e6
        hiz = sayi(v["istek"]) / sure if sure > 0 else 0.0
        return f"{hiz:.0f} {sayi(v['ort_us']):.1f} {int(sayi(v['hata']))}"
    return None


def main(args):
    islem, *a = args
    if islem == "oran":
        print(oran(*a), end="")
    elif islem == "karsila":
        print(karsila(*a), end="")
    elif islem == "kucuk":
        return 0 if sayi(a[0]) < sayi(a[1]) else 1
    elif islem == "fark":
        print(f"{sayi(a[0]) - sayi(a[1]):.0f}", end="")
    elif islem == "kib":
        print(f"{sayi(a[0]) / 1024:.0f}", end="")
    elif islem == "hiz":
        us = sayi(a[0])
        print(f"{1e6 / us if us > 0 else 0:.0f}", end="")
    elif islem == "pay":
        print(f"{sayi(a[0]) * sayi(a[1]) / 1e6:.2f}", end="")
    elif islem == "wrk":
        sonuc = wrk(sys.stdin)
        if sonuc is not None:
            print(sonuc)
    else:
        print(f"hesap: unknown operation '{islem}'", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
