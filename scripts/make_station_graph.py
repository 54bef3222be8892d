#!/usr/bin/env python3
"""The station graph of both routes, written into assets/templates/RouteInfo.json
by scripts/make_catalogue.py (running this script runs that one).

Each route is a line of stations from its start terminus (the "previous"
end) to its far terminus (the "next" end), in the order a train meets them.
Each depot is a loop beside the main line with a junction at either end
(Mumbai_Shed between Kurla and Ghatkopar, Tambaram_Shed between Tambaram and
Chrompet), so a train passes through it in either sense and it stands in the
line like any other station.
"""
import json
import os

ROUTES = [
    (0, "Mumbai", ["Chhatrapati_Shivaji_Terminus", "Byculla", "Dadar", "Kurla", "Mumbai_Shed", "Ghatkopar", "Thane",
                   "Dombivli", "Kalyan_Junction"]),
    (1, "Chennai", ["Tambaram", "Tambaram_Shed", "Chrompet", "Tirusulam", "Guindy", "Mambalam", "Nungambakkam",
                    "Egmor", "Park", "Harbor", "Chennai_Beach"]),
]
IDS = {n: i for i, n in enumerate([
    "Dummy", "Chhatrapati_Shivaji_Terminus", "Byculla", "Dadar", "Kurla", "Mumbai_Shed", "Ghatkopar",
    "Thane", "Dombivli", "Kalyan_Junction", "Tambaram", "Tambaram_Shed", "Chrompet", "Tirusulam", "Guindy",
    "Mambalam", "Nungambakkam", "Egmor", "Park", "Harbor", "Chennai_Beach"])}


def ref(name):
    return {"ref": "n_" + name}


DEPOTS = {"Mumbai_Shed", "Tambaram_Shed"}


def graph():
    """The node objects of both routes and the node names in list order."""
    children = []
    order = []
    for route, state, line in ROUTES:
        for i, name in enumerate(line):
            order.append(name)
            children.append({
                "id": "n_" + name, "name": name,
                "components": [{"type": "CityClass", "fields": {
                    "stationid": IDS[name],
                    "isjuction": name not in DEPOTS,
                    "route_id": [route],
                    "previous_cities": [ref(line[i - 1])] if i > 0 else [],
                    "next_cities": [ref(line[i + 1])] if i + 1 < len(line) else [],
                    "isAISpawn": True,
                    "State": state,
                }}]})
    return children, order


def main():
    import make_catalogue
    make_catalogue.main()


if __name__ == "__main__":
    main()
