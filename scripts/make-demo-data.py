#!/usr/bin/env python3
"""Writes the WINS database of the demo server "demo" (assets/demo/demo.dat).

The file has the text form of Samba's WINS server (wins.dat), so that
`winsdmp demo` with WINSDMP_DIR=assets/demo dumps it like a real one:
workstations that register their names as types 00, 03 and 20, users whose
messenger names (type 03) sit at their workstation's address, two users on a
terminal server, a few users at addresses without a computer record (VPN),
domain group names, the server's own names, and records that have expired.

The seed is fixed: running it again gives the same file. Active records die
in the year 2100, so the demo does not age; expired ones died in 2026. All
addresses come from the documentation ranges (RFC 5737), which belong to no
real host, so a ping or trace from the demo reaches nobody.

Usage: scripts/make-demo-data.py [OUTPUT]
"""
import pathlib
import random
import sys

SEED = 1042
DOMAIN = "QUORVEL"
ACTIVE_UNTIL = 4102444800  # 2100-01-01
EXPIRED_AROUND = 1788000000  # 2026-08
TTL_SPREAD = 6 * 24 * 3600  # records are renewed at different times

UNIQUE = 0x64  # H-node, active
GROUP = 0xE4  # group, H-node, active
SERVERS_OWN = 0x66  # Samba marks the server's own names with S

FIRST_NAMES = """
Aaron Adele Agnes Alan Alice Amir Anna Arthur Astrid Ben Bettina Boris Carla
Carmen Chen Chris Clara Daniel David Dora Edith Elena Emil Emma Eric Eva Felix
Fiona Frank Greta Hanna Hugo Ida Igor Ines Ivan Jack Jana Jonas Julia Karl Kim
Lara Lena Leo Lisa Luca Lukas Maja Marco Maria Mark Martin Mia Nadia Nina Noah
Olga Oscar Paul Petra Priya Rafael Rita Robert Rosa Sam Sara Simon Sofia Tara
Theo Tom Ulla Vera Victor Walter Yara Yusuf Zoe
""".split()

SURNAMES = """
ADAMS AHMED BAKER BAUER BECKER BERG BROWN CAMPBELL CARTER CHEN CLARKE COOPER
DAVIES DUBOIS EDWARDS EVANS FISCHER FOSTER GARCIA GREEN HALL HARRIS HOFFMANN
HUGHES JACKSON JAMES JOHNSON JONES KELLER KING KLEIN KOWALSKI KRAUSE LANG LEE
LEWIS LOPEZ MARTIN MEYER MILLER MOORE MORGAN MUELLER MURPHY NGUYEN NILSSON
OLSEN PARKER PATEL PETERS PHILLIPS RICHTER ROBERTS ROSSI SANTOS SCHMIDT
SCHNEIDER SCHULZ SILVA SMITH STEWART TAYLOR THOMAS THOMPSON TURNER WAGNER
WALKER WATSON WEBER WHITE WILSON WOLF WOOD WRIGHT YOUNG ZIMMERMANN
""".split()

DEPARTMENTS = ["FIN", "HR", "SALES", "MKT", "IT", "OPS", "LEGAL", "ENG", "SUP", "LOG"]


def line(name, name_type, death, addresses, flags, state="R"):
    return '"%s#%02x" %d %s %2x%s' % (name, name_type, death, " ".join(addresses), flags, state)


def active(rng):
    return ACTIVE_UNTIL + rng.randrange(TTL_SPREAD)


def expired(rng):
    return EXPIRED_AROUND - rng.randrange(60 * 24 * 3600)


def computer(rng, name, address, death=None):
    """The three names a Windows computer registers at start-up."""
    return [line(name, t, death if death is not None else active(rng), [address], UNIQUE) for t in (0x00, 0x03, 0x20)]


def user_names(rng, count):
    names = []
    while len(names) < count:
        name = (rng.choice(FIRST_NAMES)[0] + rng.choice(SURNAMES))[:15]
        if name in names:
            name = name[:14] + str(rng.randrange(2, 10))
        if name not in names:
            names.append(name)
    return names


def workstation_names(rng, count):
    names = []
    while len(names) < count:
        department = rng.choice(DEPARTMENTS)
        if rng.random() < 0.3:
            name = "LT-%s-%02d" % (department, rng.randrange(1, 100))
        else:
            name = "WS-%s-%03d" % (department, rng.randrange(1, 1000))
        if name not in names:
            names.append(name)
    return names


def build(rng):
    records = []
    # The WINS server itself: its own names are not dumped.
    records += [line("DEMO", t, 0, ["192.0.2.1"], SERVERS_OWN, "S") for t in (0x00, 0x03, 0x20)]
    # Servers, and the domain's group names.
    servers = {"DC01": "192.0.2.2", "DC02": "192.0.2.3", "FS01": "192.0.2.10", "PRN01": "192.0.2.11", "TS01": "192.0.2.20"}
    for name, address in servers.items():
        records += computer(rng, name, address)
    records.append(line(DOMAIN, 0x00, 0, ["0.0.0.0"], GROUP))
    records.append(line(DOMAIN, 0x1E, 0, ["0.0.0.0"], GROUP))
    records.append(line(DOMAIN, 0x1C, 0, [servers["DC01"], servers["DC02"]], GROUP))
    records.append(line(DOMAIN, 0x1B, active(rng), [servers["DC01"]], UNIQUE))
    records.append(line(DOMAIN, 0x1D, active(rng), [servers["DC01"]], UNIQUE))

    # 200 workstations on two floors; 10 of them switched off long ago.
    pool = ["198.51.100.%d" % i for i in range(10, 250)] + ["203.0.113.%d" % i for i in range(10, 180)]
    rng.shuffle(pool)
    stations = list(zip(workstation_names(rng, 200), pool))
    switched_off = stations[:10]
    running = stations[10:]
    for name, address in switched_off:
        records += computer(rng, name, address, expired(rng))
    for name, address in running:
        records += computer(rng, name, address)

    # 300 users: most at a running workstation, two on the terminal server,
    # four on VPN addresses without a computer record, the rest logged off
    # (their names expired where they last worked).
    users = user_names(rng, 300)
    at_stations = users[:185]
    on_terminal_server = users[185:187]
    on_vpn = users[187:191]
    logged_off = users[191:]
    for user, (_, address) in zip(at_stations, running):
        records.append(line(user, 0x03, active(rng), [address], UNIQUE))
    for user in on_terminal_server:
        records.append(line(user, 0x03, active(rng), [servers["TS01"]], UNIQUE))
    for i, user in enumerate(on_vpn):
        records.append(line(user, 0x03, active(rng), ["203.0.113.%d" % (200 + i)], UNIQUE))
    for user in logged_off:
        _, address = rng.choice(stations)
        records.append(line(user, 0x03, expired(rng), [address], UNIQUE))

    # Samba writes its records in the order of its hash table.
    rng.shuffle(records)
    return "VERSION 1 0\n" + "\n".join(records) + "\n"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "assets" / "demo" / "demo.dat"
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(build(random.Random(SEED)), encoding="ascii")


if __name__ == "__main__":
    main()
