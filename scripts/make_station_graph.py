#!/usr/bin/env python3
"""Writes assets/templates/RouteInfo.json: the station graph of both routes.

Each route is a line of stations from its start terminus (the "previous"
end) to its far terminus (the "next" end). The depot of a route hangs off a
junction node between the depot's station and the following station. A
junction lists its three neighbours in the same order in next_cities and
previous_cities; its route labels give the link back toward the start 0 and
the two links away from it 1, so a train that passes the junction keeps its
sense and one that comes out of the depot (always entered in the "next"
sense) is turned round.
"""
import json
import os

ROUTES = [
    (0, ["Chhatrapati_Shivaji_Terminus", "Byculla", "Dadar", "Kurla",
         ("Mumbai_Shed", "Kurla"), "Ghatkopar", "Thane", "Dombivli", "Kalyan_Junction"]),
    (1, ["Tambaram", ("Tambaram_Shed", "Tambaram"), "Chrompet", "Tirusulam", "Guindy", "Mambalam",
         "Nungambakkam", "Egmor", "Park", "Harbor", "Chennai_Beach"]),
]
IDS = {n: i for i, n in enumerate([
    "Dummy", "Chhatrapati_Shivaji_Terminus", "Byculla", "Dadar", "Kurla", "Mumbai_Shed", "Ghatkopar",
    "Thane", "Dombivli", "Kalyan_Junction", "Tambaram", "Tambaram_Shed", "Chrompet", "Tirusulam", "Guindy",
    "Mambalam", "Nungambakkam", "Egmor", "Park", "Harbor", "Chennai_Beach"])}


def node_id(name):
    return "n_" + name


def main():
    nodes = {}  # id -> fields
    order = []

    def add(name, stationid, route):
        nid = node_id(name)
        nodes[nid] = {"name": name, "stationid": stationid, "route_id": [route],
                      "next": [], "prev": [], "route": route, "state": "Mumbai" if route == 0 else "Chennai"}
        order.append(nid)
        return nid

    for route, stations in ROUTES:
        line = []
        depot = None
        for s in stations:
            if isinstance(s, tuple):
                depot = s
            else:
                line.append(s)
        for s in line:
            add(s, IDS[s], route)
        d_name, d_of = depot
        d = add(d_name, IDS[d_name], route)
        j = add(d_of + "_Depot_Junction", -1, route)
        nodes[j]["route_id"] = [0, 1, 1]
        for a, b in zip(line, line[1:]):
            na, nb = node_id(a), node_id(b)
            if a == d_of:
                nodes[na]["next"].append(j)
                nodes[nb]["prev"].append(j)
                nodes[j]["next"] = [na, nb, d]
                nodes[j]["prev"] = [na, nb, d]
                nodes[d]["prev"].append(j)
            else:
                nodes[na]["next"].append(nb)
                nodes[nb]["prev"].append(na)

    # Stations in id order, each route's junction after its stations.
    order.sort(key=lambda nid: (nodes[nid]["route"],
                                nodes[nid]["stationid"] if nodes[nid]["stationid"] != -1 else 1000))
    children = []
    for nid in order:
        n = nodes[nid]
        children.append({
            "id": nid, "name": n["name"],
            "components": [{"type": "CityClass", "fields": {
                "stationid": n["stationid"],
                "isjuction": False,
                "route_id": n["route_id"],
                "previous_cities": [{"ref": x} for x in n["prev"]],
                "next_cities": [{"ref": x} for x in n["next"]],
                "isAISpawn": n["stationid"] != -1,
                "State": n["state"],
            }}]})
    doc = {"format": "velkira-template", "version": 1, "objects": [{
        "id": "routeinfo", "name": "RouteInfo",
        "components": [{"type": "Routeinfo", "fields": {"cities": [{"ref": x} for x in order]}}],
        "children": [{"name": "cities", "children": children}]}]}
    path = os.path.join(os.path.dirname(__file__), "..", "assets", "templates", "RouteInfo.json")
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
